/*
 * Fixes a frame's size across the line and lets it expand along it: horizontal with thickness 1 is
 * 1 pixel high and as wide as the layout allows.
 */
#include "ui_separator_line.h"

ui_separator_line_t::ui_separator_line_t(Qt::Orientation orientation, int thickness, QWidget* parent)
    : QFrame(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(thickness);
        setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::DefaultType));
    } else if (orientation == Qt::Vertical) {
        setFixedWidth(thickness);
        setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding, QSizePolicy::DefaultType));
    }
}
