#pragma once
// An item that records its drawing once into a picture and replays it until the cache is
// dropped (range, size or attribute change).

#include <QPicture>

#include "ui_vchart_graphics.h"

class ui_vchart_picture_t : public ui_vchart_graphics_t {
    Q_OBJECT
public:
    explicit ui_vchart_picture_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

public slots:
    void v_clear_picture();

protected:
    void _draw(QPainter* painter) override;
    // Draws the cached content (called while recording).
    virtual void _draw_picture(QPainter* painter) = 0;

private:
    QPicture m_picture;
    bool m_valid = false;
};
