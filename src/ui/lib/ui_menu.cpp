/*
 * Adds to the existing window flags, so the menu keeps its pop-up type.
 */
#include "ui_menu.h"

ui_menu_t::ui_menu_t(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}
