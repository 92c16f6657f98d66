/*
 * Stores the arrays behind a chart item and works out their bounds on demand. Both update_data
 * forms end in _store, which checks the shapes, swaps the arrays, tells the subclass and then
 * signals listeners. Bounds are either supplied with the data or scanned at the first data_bounds
 * call and kept until the next store.
 */
#include "ui_vchart_data_item.h"

#include <QtDebug>
#include <utility>

#include "lib_memory.h"
#include "plib_func.h"
#include "ui_vchart_view_box.h"

ui_vchart_data_item_t::ui_vchart_data_item_t(ui_vchart_graphics_t* parent_item, QWidget* parent)
    : ui_vchart_graphics_t(parent_item, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the view box takes the mouse
}

void ui_vchart_data_item_t::update_data(const QVector<double>& x, const QVector<double>& y)
{
    _store(x, y, nullptr);
}

void ui_vchart_data_item_t::update_data(const QVector<double>& x, const QVector<double>& y, const QRectF& bounds)
{
    _store(x, y, &bounds);
}

void ui_vchart_data_item_t::_store(const QVector<double>& x, const QVector<double>& y, const QRectF* bounds)
{
    // On a mismatch the old data stays and no signal is sent. An empty x passes, as it stands for
    // the sample index.
    if (x.size() != y.size() && !x.isEmpty()) {
        qDebug() << "The setting data's shape not equal!";
        return;
    }
    m_x = x;
    m_y = y;
    m_boundsValid = bounds != nullptr;  // otherwise scanned when first asked
    if (bounds != nullptr)
        m_bounds = *bounds;
    // Subclass caches must be dropped before the signal, since listeners may react at once.
    _data_changed();
    emit sig_plot_changed();
}

QVector<double> ui_vchart_data_item_t::make_array(size_t n)
{
    QVector<double> v;
    // Reserving allocates without filling, so the huge-page advice comes before resize first
    // writes the zeros.
    v.reserve(static_cast<int>(n));
    lib_memory_t::advise_huge(v.data(), n * sizeof(double));
    v.resize(static_cast<int>(n));
    return v;
}

QRectF ui_vchart_data_item_t::data_bounds() const
{
    if (!m_boundsValid) {
        // With no x, five y values give x bounds of 0 to 4.
        const auto [x0, x1] = m_x.isEmpty() && !m_y.isEmpty()
                                  ? std::make_pair(0.0, static_cast<double>(m_y.size() - 1))
                                  : plib_func_t::get_min_max(m_x.constData(), static_cast<size_t>(m_x.size()));
        const auto [y0, y1] = plib_func_t::get_min_max(m_y.constData(), static_cast<size_t>(m_y.size()));
        m_bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
        m_boundsValid = true;
    }
    return m_bounds;
}

ui_vchart_view_box_t* ui_vchart_data_item_t::view_box() const
{
    return qobject_cast<ui_vchart_view_box_t*>(parent_item());
}
