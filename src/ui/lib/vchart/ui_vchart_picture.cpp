/*
 * Replays a recorded drawing until v_clear_picture marks it stale, which resizing and attribute
 * changes do by themselves. Other changes that affect the drawing need an explicit call to that
 * slot.
 */
#include "ui_vchart_picture.h"

#include <QPainter>

ui_vchart_picture_t::ui_vchart_picture_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_graphics_t(parent_item, parent)
{
    connect(this, &ui_vchart_graphics_t::sig_resized, this, &ui_vchart_picture_t::v_clear_picture);
    connect(this, &ui_vchart_graphics_t::sig_attribute_changed, this, &ui_vchart_picture_t::v_clear_picture);
}

void ui_vchart_picture_t::v_clear_picture()
{
    m_valid = false;
    request_update();
}

void ui_vchart_picture_t::_draw(QPainter* painter)
{
    if (!m_valid) {
        m_picture = QPicture();
        QPainter recorder(&m_picture);
        _draw_picture(&recorder);
        // Recording must be finished before the picture can be replayed.
        recorder.end();
        m_valid = true;
    }
    painter->drawPicture(0, 0, m_picture);
}
