#pragma once
// Drawn over the spectrum's view box: each marker as a triangle on the trace with its number,
// the markers' readouts and the band power in a box at the top right, and the value under
// the mouse. Lets the mouse through: the spectrum view does the placing.

#include <QPointF>
#include <QWidget>

class ui_spectrum_markers_t;
class ui_vchart_view_box_t;

class ui_spectrum_marker_overlay_t : public QWidget {
public:
    ui_spectrum_marker_overlay_t(const ui_spectrum_markers_t* markers, ui_vchart_view_box_t* view_box);

    // The value under the mouse (data units), or none.
    void set_cursor(const QPointF& at, bool on);
    const QString& cursor_text() const { return m_cursorText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ui_spectrum_markers_t* m_markers;
    ui_vchart_view_box_t* m_viewBox;
    QString m_cursorText;
};
