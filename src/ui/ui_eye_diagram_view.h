#pragma once
// The "Eye" tab: I above Q over two symbol periods, each a density image computed by the
// worker (brighter where more traces pass), time axes linked.

#include <QFrame>
#include <QImage>
#include <vector>

#include "lib_eye_diagram.h"

class QLabel;
class ui_vchart_image_item_t;
class ui_vchart_plot_widget_t;

class ui_eye_diagram_view_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_eye_diagram_view_t(QWidget* parent = nullptr);

    void show_eye(const lib_eye_diagram_t& eye);
    // Counts to colours: black where no trace passes, then by the logarithm of the count
    // so that rare traces stay visible beside the busiest ones.
    static QImage density_image(const std::vector<uint32_t>& counts, uint32_t width, uint32_t height);

    ui_vchart_plot_widget_t* i_plot() const { return m_iPlot; }
    ui_vchart_plot_widget_t* q_plot() const { return m_qPlot; }
    ui_vchart_image_item_t* i_image() const { return m_iImage; }
    ui_vchart_image_item_t* q_image() const { return m_qImage; }
    QLabel* note() const { return m_note; }

public slots:
    void refresh();

private:
    void _set_up(ui_vchart_plot_widget_t* plot, ui_vchart_image_item_t* image, const QString& title);

    ui_vchart_plot_widget_t* m_iPlot;
    ui_vchart_plot_widget_t* m_qPlot;
    ui_vchart_image_item_t* m_iImage;
    ui_vchart_image_item_t* m_qImage;
    QLabel* m_note;
};
