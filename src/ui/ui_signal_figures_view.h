#pragma once
// The strip under the charts that tells the quality of the computed waveform at a glance:
// RMS and peak magnitude, crest factor, CCDF levels, occupied bandwidth and the design's EVM.

#include <QLabel>

#include "lib_signal_figures.h"

class ui_signal_figures_view_t : public QLabel {
    Q_OBJECT
public:
    explicit ui_signal_figures_view_t(QWidget* parent = nullptr);

    // One line of figures; "–" stands for a figure the waveform cannot give.
    static QString figures_text(const lib_signal_figures_t& figures);

public slots:
    void refresh();
};
