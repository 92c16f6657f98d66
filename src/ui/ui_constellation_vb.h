#pragma once
// View box of a constellation chart: keeps the plot area square and centred (I and Q get
// the same pixels per unit) and always shows a range symmetric about the origin.

#include "ui_vchart_view_box.h"

class ui_constellation_vb_t : public ui_vchart_view_box_t {
    Q_OBJECT
public:
    explicit ui_constellation_vb_t(QWidget* parent = nullptr);

    void set_square(bool square);
    bool is_square() const { return m_square; }
    QRect view_rect() const override;
    void auto_range() override;

    // The largest square centred in rect (inclusive pixel edges).
    static QRect square_of(const QRect& rect);
    // Half-width of the shown range for data reaching m from the origin: 1.2 * max(1, m).
    static double symmetric_half_range(double m);

private:
    void _update_square();

    bool m_square = true;
    QRect m_squareRect;  // null until the first resize
};
