/*
 * Gives dialogs a title and a reduced set of window flags.
 */
#include "ui_dialog_base.h"

ui_dialog_base_t::ui_dialog_base_t(QWidget* parent) : ui_dialog_base_t(QString(), parent) {}

ui_dialog_base_t::ui_dialog_base_t(const QString& title, QWidget* parent) : QDialog(parent)
{
    // Replaces QDialog's default flags instead of adding to them.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(title);
}
