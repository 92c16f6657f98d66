/*
 * Paints a strip with the waveform's envelope, its field spans and four marker lanes, one pixel
 * column at a time, lined up with the view box it follows. New waveform data runs refresh, which
 * caches the largest magnitude and sets the visibility. A changed x range only asks for a repaint,
 * where _columns maps pixels to samples and paintEvent reads the samples and the layout from the
 * view model.
 */
#include "ui_frame_timeline.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "lib_frame_config.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

namespace {
// The bands must fit in HEIGHT (64): the envelope takes rows 0 to 23, the fields 26 to 37, and the
// lanes start at 40, 46, 52 and 58, the last ending at row 62.
constexpr int ENVELOPE_H = 24;
constexpr int FIELD_Y = 26, FIELD_H = 12;
constexpr int LANE_Y = 40, LANE_H = 5, LANE_STEP = 6;
const char* const LANE_COLOURS[] = {"#F5A623", "#4A90E2", "#D0021B", "#7ED321"};
}  // namespace

ui_frame_timeline_t::ui_frame_timeline_t(ui_vchart_view_box_t* follow, QWidget* parent)
    : QFrame(parent),
      m_follow(follow)
{
    setObjectName("FrameTimeline");
    setFixedHeight(HEIGHT);
    setToolTip("Envelope, fields and markers 1 to 4 (top to bottom) of the bursts");
    connect(m_follow, &ui_vchart_view_box_t::sig_x_range_changed, this, [this] { update(); });
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_frame_timeline_t::refresh);
    refresh();
}

// The hash picks one of six colours, so different names can share one.
QColor ui_frame_timeline_t::field_colour(const QString& name)
{
    static const char* const palette[] = {"#8E44AD", "#16A085", "#2980B9", "#C0392B", "#D35400", "#27AE60"};
    return QColor(palette[qHash(name) % 6]);
}

// The peak covers the whole waveform, not the visible part, so zooming does not rescale the
// envelope. Without samples it stays 0, which paintEvent draws as zero height.
void ui_frame_timeline_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    m_top = 0;
    for (const lib_cplx_t& v : vm->m_iqData)
        m_top = std::max(m_top, std::abs(v));
    setVisible(vm->m_signalFigures.frame != nullptr);
    update();
}

// A range of 1000 to 3000 over 500 pixels gives x0 = 1000 and 4 samples per pixel. The negated
// comparison also turns away NaN limits.
bool ui_frame_timeline_t::_columns(int width, double& x0, double& per_pixel) const
{
    const auto& r = m_follow->range();
    if (width <= 0 || !(r.x_max > r.x_min))
        return false;
    x0 = r.x_min;
    per_pixel = (r.x_max - r.x_min) / width;
    return true;
}

void ui_frame_timeline_t::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const vm_main_t* vm = vm_main_t::instance();
    const lib_frame_layout_t* layout = vm->m_signalFigures.frame.get();
    const lib_iq_data_arr_t& x = vm->m_iqData;
    if (layout == nullptr || x.size() != layout->length)
        return;
    // The same columns as the chart's plot area below.
    const QPoint at = m_follow->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    // mapTo needs an ancestor, and window() is one for both widgets; the difference is the plot's
    // left edge in this strip's coordinates.
    const int left = at.x(), width = m_follow->width();
    double x0 = 0, step = 0;
    if (!_columns(width, x0, step))
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor("#17181B"));
    const double n = double(x.size());
    const double top = m_top;
    for (int c = 0; c < width; ++c) {
        // Rounding outwards gives a column at least one sample when zoomed in: with x0 = 10 and
        // step = 0.25, column 1 covers 10.25 to 10.5 and reads sample 10. Columns outside the data
        // end up with b <= a.
        const double a = std::max(0.0, std::floor(x0 + c * step)), b = std::min(n, std::ceil(x0 + (c + 1) * step));
        if (b <= a)
            continue;
        double peak = 0;
        uint8_t lanes = 0;
        // Long columns are sampled in at most 256 steps: the outline, not every sample.
        const size_t stride = std::max<size_t>(1, size_t((b - a) / 256));
        for (size_t k = size_t(a); k < size_t(b); k += stride)
            peak = std::max(peak, std::abs(x[k]));
        // Every marker sample counts: a one-sample trigger must show.
        if (!layout->markers.empty())
            for (size_t k = size_t(a); k < size_t(b); ++k)
                lanes |= layout->markers[k];
        // The tallest bar is 22 of the 24 rows, and half the peak gives 11.
        const int h = top > 0 ? int(std::lround(peak / top * (ENVELOPE_H - 2))) : 0;
        p.fillRect(left + c, ENVELOPE_H - h, 1, h, QColor("#bbb"));
        // Bit m of the collected byte lights lane m, so a value of 5 draws lanes 0 and 2.
        for (int m = 0; m < 4; ++m)
            if ((lanes >> m & 1) != 0)
                p.fillRect(left + c, LANE_Y + m * LANE_STEP, 1, LANE_H, QColor(LANE_COLOURS[m]));
    }
    for (const lib_frame_span_t& s : layout->spans) {
        if (s.kind != "field")
            continue;
        // Sample positions become pixels: with x0 = 1000 and step = 4, a field of 400 samples from
        // 1200 spans pixels 50 to 150.
        const double a = (double(s.start) - x0) / step, b = (double(s.start + s.count) - x0) / step;
        if (b < 0 || a > width)
            continue;
        const int xa = left + int(std::max(0.0, a)), xb = left + int(std::min(double(width), b));
        const QString name = QString::fromStdString(s.label);
        p.fillRect(xa, FIELD_Y, std::max(1, xb - xa), FIELD_H, field_colour(name));
        if (xb - xa > 40) {
            p.setPen(Qt::white);
            p.drawText(QRect(xa + 2, FIELD_Y, xb - xa - 4, FIELD_H), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
    }
}
