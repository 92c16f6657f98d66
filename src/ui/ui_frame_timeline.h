#pragma once
// The timeline above the I/Q view of a structured design: the envelope, the fields in
// colours and the four marker lanes, over the same samples as the I/Q charts (it follows
// their zoom and pan). Hidden for a continuous loop.

#include <QFrame>

#include "lib_types.h"

class ui_vchart_view_box_t;

class ui_frame_timeline_t : public QFrame {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 64;
    // follow: the view box whose x range (samples) the timeline shows.
    explicit ui_frame_timeline_t(ui_vchart_view_box_t* follow, QWidget* parent = nullptr);

    void refresh();
    // The colour a field of this name is drawn in (the same name, the same colour).
    static QColor field_colour(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The pixel column x's samples [first, last) within the shown range.
    bool _columns(int width, double& x0, double& per_pixel) const;

    ui_vchart_view_box_t* m_follow;
    double m_top = 0;  // the largest magnitude, the envelope's full height
};
