#pragma once
// The modulation panel's small constellation: the selected APSK/QAM map or the custom
// points, with symbol labels on request; a double click opens the larger viewer.

#include <QFrame>

class ui_constellation_chart_t;

class ui_constellation_info_view_t : public QFrame {
public:
    explicit ui_constellation_info_view_t(QWidget* parent = nullptr);

    ui_constellation_chart_t* chart() const { return m_chart; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ui_constellation_chart_t* m_chart;
};
