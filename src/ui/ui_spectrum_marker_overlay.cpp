/*
 * Paints the markers, their readouts and the cursor value on a transparent widget above the chart.
 * Marker positions and texts are read anew at each paint, and only the cursor text is stored here.
 * set_cursor asks for a repaint itself, while code that changes the markers has to request one.
 */
#include "ui_spectrum_marker_overlay.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui_spectrum_markers.h"
#include "ui_value_format.h"
#include "ui_vchart_view_box.h"

ui_spectrum_marker_overlay_t::ui_spectrum_marker_overlay_t(const ui_spectrum_markers_t* markers,
                                                           ui_vchart_view_box_t* view_box)
    : QWidget(view_box), m_markers(markers), m_viewBox(view_box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName("SpectrumMarkerOverlay");
}

void ui_spectrum_marker_overlay_t::set_cursor(const QPointF& at, bool on)
{
    if (!on) {
        m_cursorText.clear();
    } else {
        m_cursorText = format_quantity(at.x(), "Hz") + ", " + QString::number(at.y(), 'f', 2) + " dB";
    }
    update();
}

void ui_spectrum_marker_overlay_t::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    // Fetched at each paint, so the triangles follow the view's current mapping from data to
    // pixels.
    const ui_vchart_mapper_t map = m_viewBox->mapper();
    static const QColor colours[] = {QColor("#ff6b6b"), QColor("#4dabf7"), QColor("#69db7c"), QColor("#f783ac")};
    for (int m = 0; m < m_markers->count(); ++m) {
        const double x = m_markers->hz(m), y = m_markers->db(m);
        // A marker whose line is not on the trace reads as NaN and is not drawn.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPointF at = map.to_pixel(x, y);
        QPainterPath tip;  // a triangle pointing down onto the trace
        // Pixel y grows downwards: with the tip at (100, 50) the upper corners are (94, 39) and
        // (106, 39).
        tip.moveTo(at);
        tip.lineTo(at + QPointF(-6, -11));
        tip.lineTo(at + QPointF(6, -11));
        tip.closeSubpath();
        // Colours repeat after four, so index 4 would take the first one again.
        p.fillPath(tip, colours[m % 4]);
        p.setPen(m == m_markers->active() ? Qt::white : colours[m % 4]);
        p.drawText(at + QPointF(-4, -14), QString::number(m + 1));
    }
    if (!m_markers->empty()) {  // the level axis's reference: the trace is peak-normalised
        p.setPen(QColor("#888"));
        p.drawText(QPoint(8, 6 + QFontMetrics(font).ascent()), "0 dB = strongest line");
    }
    QStringList lines = m_markers->readouts();
    if (!m_cursorText.isEmpty())
        lines.prepend(m_cursorText);
    if (lines.isEmpty())
        return;
    const QFontMetrics fm(font);
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    // Sized to the widest line with 5 pixels on each side. At width 800 and text width 200 the box
    // starts at 584 and ends at 794, 6 pixels from the edge.
    const QRect box(width() - w - 16, 6, w + 10, lines.size() * fm.height() + 6);
    p.fillRect(box, QColor(0, 0, 0, 225));  // the trace must not make the text unreadable
    p.setPen(QColor("#ddd"));
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPoint(box.left() + 5, box.top() + 3 + fm.ascent() + i * fm.height()), lines[i]);
}
