/*
 * Draws a spectrum in dB against frequency and lets the user read it with markers. On each update
 * signal refresh takes the arrays prepared in the view model if they match the current data sizes,
 * and otherwise has show_spectrum work out the axis and levels itself. Both ways give the curve
 * and the markers the same arrays. Mouse, key and menu actions change m_markers, which the overlay
 * was given a pointer to, and then ask the overlay to repaint.
 */
#include "ui_fft_spectrum_view.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVector>
#include <cmath>

#include "ui_spectrum_marker_overlay.h"
#include "ui_typed_number.h"

#include "lib_common.h"
#include "lib_fourier_transform.h"
#include "lib_vector_state.h"
#include "ui_vchart_axis_item.h"
#include "ui_vchart_curve_item.h"
#include "ui_vchart_plot_item.h"
#include "ui_vchart_plot_widget.h"
#include "ui_vchart_view_box.h"
#include "vm_main.h"

ui_fft_spectrum_view_t::ui_fft_spectrum_view_t(QWidget* parent)
    : QFrame(parent), m_plot(new ui_vchart_plot_widget_t(this)), m_curve(new ui_vchart_curve_item_t)
{
    ui_vchart_plot_item_t* plot = m_plot->plot_item();
    m_curve->set_reduce_enabled(true);
    plot->get_axis(Qt::BottomEdge)->setFixedHeight(32);
    plot->get_axis(Qt::BottomEdge)->set_label("Frequency(Hz)");
    plot->get_axis(Qt::LeftEdge)->setFixedWidth(64);
    plot->get_axis(Qt::LeftEdge)->set_label("Magnitude(dB)");
    plot->get_axis(Qt::TopEdge)->setFixedHeight(0);
    plot->add_item(m_curve);
    connect(vm_main_t::instance(), &vm_main_t::sig_update_waveform_data, this, &ui_fft_spectrum_view_t::refresh);
    // Markers: a click places the active one, the arrow keys move it a line, the context
    // menu searches peaks and sets the band power marker.
    ui_vchart_view_box_t* vb = plot->get_view_box();
    m_overlay = new ui_spectrum_marker_overlay_t(&m_markers, vb);
    // The view box's events reach eventFilter before the box itself. Mouse tracking makes moves
    // arrive with no button held, which the overlay's cursor needs, and the focus policy lets a
    // click bring the arrow keys to keyPressEvent.
    vb->installEventFilter(this);
    vb->setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Markers are held as frequency and level, so a pan or zoom moves their pixels without
    // changing them and the overlay has to be repainted.
    connect(vb, &ui_vchart_view_box_t::sig_x_range_changed, m_overlay, [this] { m_overlay->update(); });
    connect(vb, &ui_vchart_view_box_t::sig_y_range_changed, m_overlay, [this] { m_overlay->update(); });
    _build_menu();
}

void ui_fft_spectrum_view_t::_build_menu()
{
    m_menu = new QMenu(this);
    m_menu->addAction("Peak Search", this, [this] {
        if (m_markers.peak_search())
            _markers_changed();
    });
    m_menu->addAction("Next Peak", this, [this] {
        if (m_markers.next_peak())
            _markers_changed();
    });
    m_menu->addAction("Add Marker", this, [this] {
        if (m_markers.add())
            _markers_changed();
    });
    m_menu->addAction("Next Marker", this, [this] {
        // Wraps from the last marker to the first: with 3 markers, active 2 gives (2 + 1) % 3 = 0.
        // The count check keeps the modulus from being zero.
        if (m_markers.count() > 0)
            m_markers.set_active((m_markers.active() + 1) % m_markers.count());
        _markers_changed();
    });
    m_menu->addAction("Band Power...", this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, "Band Power", "Channel bandwidth (Hz, 0 for none):",
                                                   QLineEdit::Normal, QString::number(m_markers.band_width()), &ok);
        double hz = 0;
        // A cancelled dialog, unreadable text or a negative width changes nothing.
        if (ok && ui_typed_number_t::parse(text, hz) && hz >= 0) {
            m_markers.set_band_width(hz);
            if (m_markers.count() == 0)
                m_markers.peak_search();
            _markers_changed();
        }
    });
    m_menu->addSeparator();
    m_menu->addAction("Clear Markers", this, [this] {
        m_markers.clear();
        m_markers.set_band_width(0);
        _markers_changed();
    });
}

void ui_fft_spectrum_view_t::_markers_changed()
{
    m_overlay->update();
}

// Serves plain clicks and each step of a drag. Only the pixel's x counts; its y is dropped, since
// a marker is placed by frequency.
void ui_fft_spectrum_view_t::click_at(const QPoint& pixel)
{
    const QPointF at = m_plot->plot_item()->get_view_box()->mapper().to_data(pixel);
    if (m_markers.place(at.x()))
        _markers_changed();
}

int ui_fft_spectrum_view_t::marker_at(const QPoint& pixel) const
{
    const ui_vchart_mapper_t map = m_plot->plot_item()->get_view_box()->mapper();
    constexpr double REACH = 8.0;  // the marker's triangle sits just above its point
    for (int m = 0; m < m_markers.count(); ++m) {
        const QPointF at = map.to_pixel(m_markers.hz(m), m_markers.db(m));
        // For a marker at pixel (100, 50) this accepts x from 92 to 108 and y from 28 to 58, more
        // above the point than below to take in the triangle. Where markers overlap, the lowest
        // index wins.
        if (std::abs(pixel.x() - at.x()) <= REACH && pixel.y() >= at.y() - 14 - REACH && pixel.y() <= at.y() + REACH)
            return m;
    }
    return -1;
}

bool ui_fft_spectrum_view_t::eventFilter(QObject* watched, QEvent* event)
{
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    if (watched != vb)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Kept so that the release can tell a click from a pan: a move of (2, 1) sums to 3 and is
        // still a click, while (2, 2) sums to 4 and is not.
        m_pressAt = e->pos();
        m_dragging = e->button() == Qt::LeftButton ? marker_at(e->pos()) : -1;
        if (m_dragging >= 0) {
            m_markers.set_active(m_dragging);
            _markers_changed();
            return true;  // the view box must not pan under a dragged marker
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Ends the drag and swallows the release, as the press was swallowed, so the view box sees
        // neither half. Returning here also keeps the release from being taken as a click.
        if (m_dragging >= 0) {
            m_dragging = -1;
            return true;
        }
        // A click, not a drag (which pans): the active marker goes there.
        if (e->button() == Qt::LeftButton && (e->pos() - m_pressAt).manhattanLength() < 4)
            click_at(e->pos());
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Tests buttons(), the set held down, because button() is NoButton for a move event.
        if (m_dragging >= 0 && (e->buttons() & Qt::LeftButton)) {
            // Moves the dragged marker, because the press made it the active one.
            click_at(e->pos());
            m_overlay->set_cursor(vb->mapper().to_data(e->pos()), true);
            return true;
        }
        m_overlay->set_cursor(vb->mapper().to_data(e->pos()), !m_markers.empty() || !m_x.isEmpty());
        break;
    }
    case QEvent::Leave: m_overlay->set_cursor({}, false); break;
    // The overlay is in no layout, so it is fitted to the view box here.
    case QEvent::Resize: m_overlay->setGeometry(vb->rect()); break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

void ui_fft_spectrum_view_t::keyPressEvent(QKeyEvent* event)
{
    // Left and Right step the active marker by one line, or by ten with Shift: Shift+Left gives
    // -10. Other keys, and steps the markers refuse, go on to the base class.
    const int lines = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (lines != 0 && m_markers.step((event->modifiers() & Qt::ShiftModifier) ? 10 * lines : lines)) {
        _markers_changed();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ui_fft_spectrum_view_t::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

void ui_fft_spectrum_view_t::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_plot->setGeometry(rect());
}

double ui_fft_spectrum_view_t::bin_frequency(size_t k, size_t n, double fs)
{
    return lib_fourier_transform_t::shifted_bin_frequency(k, n, fs);
}

void ui_fft_spectrum_view_t::show_spectrum(const lib_iq_data_arr_t& spectrum, double fs)
{
    lib_vector_state_t::clear_upper();  // after painting code: see lib_vector_state_t
    const size_t n = spectrum.size();
    // The axis depends only on the bin count and the rate, so it is reused while both are
    // unchanged. The levels are built anew on each call.
    if (static_cast<size_t>(m_x.size()) != n || m_xRate != fs) {
        m_x = ui_vchart_data_item_t::make_array(n);
        for (size_t k = 0; k < n; ++k)
            m_x[static_cast<int>(k)] = bin_frequency(k, n, fs);
        m_xRate = fs;
    }
    QVector<double> y = ui_vchart_data_item_t::make_array(n);
    for (size_t k = 0; k < n; ++k)
        y[static_cast<int>(k)] = lib_common_t::get_cplx_db(spectrum[k]);
    m_curve->update_data(m_x, y);
    m_markers.set_trace(m_x, y);
    m_overlay->update();
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    // Switched back on with each new spectrum, whatever the user's last zoom or pan left.
    vb->set_auto_range_x(true);
    vb->set_auto_range_y(true);
}

void ui_fft_spectrum_view_t::refresh()
{
    const vm_main_t* vm = vm_main_t::instance();
    const dp_display_data_t& d = vm->m_display;
    // Prepared arrays that do not fit the current sizes are passed over, and the spectrum is
    // converted here on the calling thread instead.
    if (!d.matches(vm->m_iqData.size(), vm->m_spectrumData.size()))
        return show_spectrum(vm->m_spectrumData, vm->get_sample_rate());
    // Prepared by the worker: hand the shared arrays over.
    m_x = d.spectrum_hz;
    // Must be set together with m_x: show_spectrum compares both on its next call to decide
    // whether the axis can be kept.
    m_xRate = vm->get_sample_rate();
    m_curve->update_data(d.spectrum_hz, d.spectrum_db, d.spectrum_levels);
    m_markers.set_trace(d.spectrum_hz, d.spectrum_db);
    m_overlay->update();
    ui_vchart_view_box_t* vb = m_plot->plot_item()->get_view_box();
    vb->set_auto_range_x(true);
    vb->set_auto_range_y(true);
}
