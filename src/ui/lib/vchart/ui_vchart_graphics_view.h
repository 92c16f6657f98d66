/*
 * A frame that republishes mouse moves and releases as signals, so listeners can connect instead
 * of overriding its event handlers.
 */
#pragma once
// Top-level chart frame.

#include <QFrame>

class ui_vchart_graphics_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_vchart_graphics_view_t(QWidget* parent = nullptr);

signals:
    void sig_mouse_released();
    void sig_scene_mouseMoved();
    void sig_scale_changed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
