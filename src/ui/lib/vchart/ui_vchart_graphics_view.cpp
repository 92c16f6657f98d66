/*
 * Lets QFrame handle each mouse move or release first, then announces it with a signal that
 * carries no position.
 */
#include "ui_vchart_graphics_view.h"

ui_vchart_graphics_view_t::ui_vchart_graphics_view_t(QWidget* parent) : QFrame(parent) {}

void ui_vchart_graphics_view_t::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    emit sig_mouse_released();
}

void ui_vchart_graphics_view_t::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
    emit sig_scene_mouseMoved();
}
