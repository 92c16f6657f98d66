/*
 * Advances an angle by elapsed time on each timer tick and repaints. The ring's path is rebuilt
 * only on resize, while the gradient and the round head are turned to the angle at each paint.
 */
#include "ui_waiting_animation.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

ui_waiting_animation_t::ui_waiting_animation_t(QWidget* parent) : QFrame(parent), m_timer(new QTimer(this))
{
    // Colour runs counterclockwise from the head, so the fading tail trails the clockwise motion.
    m_gradient.setColorAt(0.0, m_color);
    m_gradient.setColorAt(0.9, Qt::transparent);
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { _tick(); });
    m_timer->start();
}

void ui_waiting_animation_t::_tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    const double d = static_cast<double>(m_lastTick.msecsTo(now));
    m_lastTick = now;
    // Twenty milliseconds turn it by 4 degrees; a late tick turns it further by the same rule.
    m_angle -= d * m_speed / 1000.0;
    if (m_angle <= -270.0)
        m_angle += 360.0;
    update();
}

void ui_waiting_animation_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_diameter = std::min(width() - 1, height() - 1);
    const double d = m_diameter, w = m_ringWidth;
    QPainterPath outer, inner;
    outer.addEllipse(QRectF(-d / 2, -d / 2, d, d));
    inner.addEllipse(QRectF(-d / 2 + w, -d / 2 + w, d - 2 * w, d - 2 * w));
    m_ringPath = outer.subtracted(inner);
}

void ui_waiting_animation_t::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The path and the gradient are both centred on the origin.
    painter.translate(width() / 2, height() / 2);
    m_gradient.setAngle(m_angle);
    painter.setPen(Qt::NoPen);
    painter.fillPath(m_ringPath, m_gradient);
    const double r = m_diameter / 2 - m_ringWidth / 2;
    // The sine is negated because y points down: at 90 degrees the head is at the top.
    const double a = m_angle * 0.017453292519943295;
    painter.setBrush(m_color);
    painter.drawEllipse(QPointF(r * std::cos(a), -r * std::sin(a)), m_ringWidth / 2, m_ringWidth / 2);
}
