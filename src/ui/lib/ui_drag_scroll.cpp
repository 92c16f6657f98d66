/*
 * Turns drag scrolling on and off for an item view. The gesture is grabbed on the viewport, so
 * remove() must release it from that same widget.
 */
#include "ui_drag_scroll.h"

#include <QAbstractItemView>
#include <QScroller>
#include <QScrollerProperties>

void ui_drag_scroll_t::install(QAbstractItemView* view)
{
    QScroller::grabGesture(view->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(view->viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    // scrollerProperties() returned a copy; the overshoot settings take effect only once it is
    // written back.
    scroller->setScrollerProperties(properties);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ui_drag_scroll_t::remove(QAbstractItemView* view)
{
    QScroller::ungrabGesture(view->viewport());
}
