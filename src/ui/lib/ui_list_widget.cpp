/*
 * Installs drag scrolling at construction and removes it while the viewport still exists.
 */
#include "ui_list_widget.h"

#include "ui_drag_scroll.h"

ui_list_widget_t::ui_list_widget_t(QWidget* parent) : QListWidget(parent)
{
    ui_drag_scroll_t::install(this);
}

ui_list_widget_t::~ui_list_widget_t()
{
    ui_drag_scroll_t::remove(this);
}
