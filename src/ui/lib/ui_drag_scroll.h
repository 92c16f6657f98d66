#pragma once
// Drag scrolling shared by the kit's list and table: the viewport scrolls with the left
// mouse button, without overshoot, pixel by pixel.

class QAbstractItemView;

class ui_drag_scroll_t {
public:
    static void install(QAbstractItemView* view);
    static void remove(QAbstractItemView* view);
};
