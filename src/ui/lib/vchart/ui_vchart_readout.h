#pragma once
// The value under the mouse on a chart: a small box at the view box's top right, filled by a
// formatter the chart gives (data coordinates in, text out). Lets every mouse event through,
// so panning and zooming work as before.

#include <QPointF>
#include <QWidget>
#include <functional>

class ui_vchart_view_box_t;

class ui_vchart_readout_t : public QWidget {
public:
    using formatter_t = std::function<QString(const QPointF& data)>;

    ui_vchart_readout_t(ui_vchart_view_box_t* view_box, formatter_t formatter);

    // The readout for a pixel of the view box, as a mouse move there shows it.
    void show_at(const QPoint& view_box_pixel);
    void hide_readout();
    const QString& text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ui_vchart_view_box_t* m_viewBox;
    formatter_t m_formatter;
    QString m_text;
};
