#pragma once
// The waiting box's spinner: a ring with a fading tail turning clockwise at 200 degrees
// per second, whatever the real timer rate.

#include <QColor>
#include <QConicalGradient>
#include <QDateTime>
#include <QFrame>
#include <QPainterPath>

class QTimer;

class ui_waiting_animation_t : public QFrame {
public:
    explicit ui_waiting_animation_t(QWidget* parent = nullptr);
    double angle() const { return m_angle; }
    double diameter() const { return m_diameter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _tick();

    QColor m_color{"#1D55FF"};
    double m_ringWidth = 5.0;
    double m_speed = 200.0;
    QConicalGradient m_gradient;
    double m_angle = 90.0;
    double m_diameter = 0.0;
    QPainterPath m_ringPath;
    QDateTime m_lastTick = QDateTime::currentDateTime();
    QTimer* m_timer;
};
