#include "ui_eye_diagram_view.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui_vchart_axis_item.h"
#include "ui_vchart_image_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_readout.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

namespace {

// Dark blue through green and yellow to white: brightness follows the count.
QRgb palette_at(double t)
{
    static const QColor stops[] = {QColor("#0B2545"), QColor("#1F6F8B"), QColor("#599A39"), QColor("#F2D024"),
                                   QColor("#FFFFFF")};
    constexpr int last = 4;
    const double pos = std::clamp(t, 0.0, 1.0) * last;
    // Capped at 3 so that i + 1 stays inside the five stops: t = 1 gives pos 4, i 3 and f 1, which
    // is exactly the last stop. For t = 0.5, pos is 2 and the third stop comes out unmixed.
    const int i = std::min(static_cast<int>(pos), last - 1);
    const double f = pos - i;
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    auto mix = [f](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * f)); };
    return qRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

}  // namespace

ui_eye_diagram_view_t::ui_eye_diagram_view_t(QWidget* parent)
    : QFrame(parent),
      m_iPlot(new ui_vchart_plot_widget_t(this)),
      m_qPlot(new ui_vchart_plot_widget_t(this)),
      m_iImage(new ui_vchart_image_item_t),
      m_qImage(new ui_vchart_image_item_t),
      m_note(new QLabel("No eye diagram: the waveform has no symbols to show.", this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_note->setObjectName("eye_note");
    m_note->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_note);
    layout->addWidget(m_iPlot);
    layout->addWidget(m_qPlot);
    _set_up(m_iPlot, m_iImage, "I");
    _set_up(m_qPlot, m_qImage, "Q");
    // Clears the label that _set_up gave this axis: the Q plot below carries "Symbols" for both.
    m_iPlot->plot_item()->get_axis(Qt::BottomEdge)->set_label("");
    ui_vchart_view_box_t* vb_i = m_iPlot->plot_item()->get_view_box();
    ui_vchart_view_box_t* vb_q = m_qPlot->plot_item()->get_view_box();
    // One link each way, so that either plot can lead the time axis.
    vb_i->link_view(vb_q, ui_vchart_view_box_t::LINK_X);
    vb_q->link_view(vb_i, ui_vchart_view_box_t::LINK_X);
    show_eye({});
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_eye_diagram_view_t::refresh);
}

void ui_eye_diagram_view_t::_set_up(ui_vchart_plot_widget_t* plot, ui_vchart_image_item_t* image,
                                    const QString& title)
{
    ui_vchart_plot_item_t* item = plot->plot_item();
    item->get_axis(Qt::LeftEdge)->setFixedWidth(64);
    item->get_axis(Qt::LeftEdge)->set_label(title);
    item->get_axis(Qt::TopEdge)->setFixedHeight(0);
    item->get_axis(Qt::LeftEdge)->set_tick_count(5);
    item->get_axis(Qt::LeftEdge)->set_plain_labels(true);
    item->get_axis(Qt::BottomEdge)->set_tick_count(9);
    item->get_axis(Qt::BottomEdge)->set_plain_labels(true);
    item->get_axis(Qt::BottomEdge)->set_label("Symbols");
    item->add_item(image);
    // The title is captured by value, because the readout calls this after _set_up has returned
    // and its reference argument is gone.
    new ui_vchart_readout_t(item->get_view_box(), [title](const QPointF& p) {
        return QString("%1 symbols, %2 %3").arg(p.x(), 0, 'f', 3).arg(title).arg(p.y(), 0, 'f', 4);
    });
}

QImage ui_eye_diagram_view_t::density_image(const std::vector<uint32_t>& counts, uint32_t width, uint32_t height)
{
    // Empty input leaves here as a null image, so max_element below has at least one element to
    // find. The product is taken in size_t rather than in uint32_t.
    if (width == 0 || height == 0 || counts.size() != static_cast<size_t>(width) * height)
        return {};
    const uint32_t top = *std::max_element(counts.begin(), counts.end());
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (top == 0)
        return image;
    // The top count is at least 1 here, so the divisor is not zero.
    const double scale = 1.0 / std::log1p(static_cast<double>(top));
    auto colour_of = [scale](uint32_t count) {
        // Count 1 under a top of 100 gives log1p(1) / log1p(100) = 0.693 / 4.615 = 0.150, so t =
        // 0.15 + 0.85 * 0.150 = 0.278; the busiest cell gets t = 1. The 0.15 floor keeps single
        // traces off the darkest stop.
        return palette_at(0.15 + 0.85 * std::log1p(static_cast<double>(count)) * scale);
    };
    // Far fewer distinct counts than cells: each colour worked out once (0 = not yet: every
    // colour is opaque).
    std::vector<QRgb> known(std::min<size_t>(static_cast<size_t>(top) + 1, size_t(1) << 16), 0);
    for (uint32_t r = 0; r < height; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(r)));
        const uint32_t* row = counts.data() + static_cast<size_t>(r) * width;
        for (uint32_t c = 0; c < width; ++c) {
            const uint32_t count = row[c];
            if (count == 0)
                continue;
            // The table is capped at 65536 entries, which bounds its memory; a count beyond it has
            // its colour worked out for each cell.
            if (count >= known.size()) {
                line[c] = colour_of(count);
                continue;
            }
            if (known[count] == 0)
                known[count] = colour_of(count);
            line[c] = known[count];
        }
    }
    return image;
}

void ui_eye_diagram_view_t::show_eye(const lib_eye_diagram_t& eye)
{
    const bool shown = !eye.empty();
    m_note->setVisible(!shown);
    m_iPlot->setVisible(shown);
    m_qPlot->setVisible(shown);
    // Two symbol periods from half a symbol before an instant: instants at 0 and 1.
    m_iImage->set_image(density_image(eye.i_counts, eye.width, eye.height), -0.5, 1.5, eye.v_min, eye.v_max);
    m_qImage->set_image(density_image(eye.q_counts, eye.width, eye.height), -0.5, 1.5, eye.v_min, eye.v_max);
    for (auto* plot : {m_iPlot, m_qPlot}) {
        ui_vchart_view_box_t* vb = plot->plot_item()->get_view_box();
        vb->set_auto_range_x(true);
        vb->set_auto_range_y(false);  // the image already holds its margin
        // Runs before set_y_range, so that the eye's own v_min to v_max has the last word on the y
        // axis.
        vb->auto_range();
        if (shown)
            vb->set_y_range(eye.v_min, eye.v_max);
    }
}

void ui_eye_diagram_view_t::refresh()
{
    show_eye(vm_main_t::instance()->m_signalFigures.eye);
}
