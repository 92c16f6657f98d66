/*
 * Sets up a combo box whose list scrolls by left-button drag and whose pop-up window has no frame,
 * shadow or opaque background.
 */
#include "ui_combo_box.h"

#include <QAbstractItemView>
#include <QScroller>
#include <QStyledItemDelegate>

ui_combo_box_t::ui_combo_box_t(QWidget* parent) : QComboBox(parent)
{
    setFixedHeight(28);
    setItemDelegate(new QStyledItemDelegate(this));
    QAbstractItemView* list = view();
    QScroller::grabGesture(list->viewport(), QScroller::LeftMouseButtonGesture);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list sits in a separate top-level container, so window() yields the pop-up, not the
    // combo box.
    QWidget* popup = list->window();
    popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
}

ui_combo_box_t::~ui_combo_box_t()
{
    QScroller::ungrabGesture(view()->viewport());
}
