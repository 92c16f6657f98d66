/*
 * Shows formatted text for the data point under the mouse on a transparent overlay. An event
 * filter on the view box feeds it: moves set the text, leaving clears it and resizing keeps the
 * overlay aligned. Empty text means nothing is painted.
 */
#include "ui_vchart_readout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui_vchart_view_box.h"

ui_vchart_readout_t::ui_vchart_readout_t(ui_vchart_view_box_t* view_box, formatter_t formatter)
    : QWidget(view_box),
      m_viewBox(view_box),
      m_formatter(std::move(formatter))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName("ChartReadout");
    setGeometry(view_box->rect());
    // Without tracking, moves would arrive only while a button is held.
    view_box->setMouseTracking(true);
    view_box->installEventFilter(this);
}

void ui_vchart_readout_t::show_at(const QPoint& pixel)
{
    m_text = m_formatter ? m_formatter(m_viewBox->mapper().to_data(pixel)) : QString();
    update();
}

void ui_vchart_readout_t::hide_readout()
{
    m_text.clear();
    update();
}

bool ui_vchart_readout_t::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewBox) {
        switch (event->type()) {
        case QEvent::MouseMove: show_at(static_cast<QMouseEvent*>(event)->pos()); break;
        case QEvent::Leave: hide_readout(); break;
        case QEvent::Resize: setGeometry(m_viewBox->rect()); break;
        default: break;
        }
    }
    // The event is passed on, so the view box still handles it after the readout has used it.
    return QWidget::eventFilter(watched, event);
}

void ui_vchart_readout_t::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    const QFontMetrics fm(font);
    // The box is 10 pixels wider than the text and ends 6 from the right edge: for width 300 and
    // text 84 it spans 200 to 294.
    const QRect box(width() - fm.horizontalAdvance(m_text) - 16, 6, fm.horizontalAdvance(m_text) + 10, fm.height() + 6);
    p.fillRect(box, QColor(0, 0, 0, 225));  // readable over any trace
    p.setPen(QColor("#ddd"));
    // drawText at a point takes the baseline, so the ascent is added to the top padding.
    p.drawText(QPoint(box.left() + 5, box.top() + 3 + fm.ascent()), m_text);
}
