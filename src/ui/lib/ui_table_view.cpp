/*
 * Sets up drag scrolling for the table's lifetime and gives presses outside the cells a meaning of
 * their own.
 */
#include "ui_table_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include "ui_drag_scroll.h"

ui_table_view_t::ui_table_view_t(QWidget* parent) : QTableView(parent)
{
    ui_drag_scroll_t::install(this);
    horizontalHeader()->setObjectName("Horizontal");
    verticalHeader()->setObjectName("Vertical");
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

ui_table_view_t::~ui_table_view_t()
{
    ui_drag_scroll_t::remove(this);
}

void ui_table_view_t::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->localPos().toPoint());
    if (!index.isValid()) {
        clearSelection();
        if (QItemSelectionModel* model = selectionModel()) {
            model->clearSelection();
            // Clearing the selection leaves the current index in place, so it is reset separately.
            model->clearCurrentIndex();
        }
    }
    // The base class gets the press in either case, after the clearing.
    QTableView::mousePressEvent(event);
}
