#pragma once
// Holder of the x and y arrays a chart shows; checks their shapes and keeps the data
// bounds used for automatic ranging. Arrays are shared (copy-on-write), never copied.
// An empty x with a y means x = 0, 1, 2, ... (the sample index), which a waveform of
// millions of samples then need not store.

#include <QRectF>
#include <QVector>

#include "ui_vchart_graphics.h"

class ui_vchart_view_box_t;

class ui_vchart_data_item_t : public ui_vchart_graphics_t {
    Q_OBJECT
public:
    explicit ui_vchart_data_item_t(ui_vchart_graphics_t* parent_item = nullptr, QWidget* parent = nullptr);

    virtual void update_data(const QVector<double>& x, const QVector<double>& y);
    // The same with bounds the caller already knows (no scan of millions of values).
    void update_data(const QVector<double>& x, const QVector<double>& y, const QRectF& bounds);
    // A zero-filled array of n values for update_data, advised to use huge pages when large.
    static QVector<double> make_array(size_t n);
    const QVector<double>& x_data() const { return m_x; }
    const QVector<double>& y_data() const { return m_y; }
    bool is_empty() const { return m_y.isEmpty(); }
    // x_min..x_max as left..right, y_min..y_max as top..bottom.
    QRectF data_bounds() const;
    ui_vchart_view_box_t* view_box() const;

signals:
    void sig_plot_changed();

protected:
    virtual void _data_changed() {}
    virtual void _apply_pen(QPainter* painter) const = 0;

private:
    void _store(const QVector<double>& x, const QVector<double>& y, const QRectF* bounds);

    QVector<double> m_x;
    QVector<double> m_y;
    mutable QRectF m_bounds;
    mutable bool m_boundsValid = false;
};
