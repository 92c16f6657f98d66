#pragma once
// Kit spin box: 28 pixels high; announces every step (arrows, keys, wheel) with
// sig_stepped so that panels can commit a stepped value at once.

#include <QSpinBox>

class ui_spin_box_t : public QSpinBox {
    Q_OBJECT
public:
    explicit ui_spin_box_t(QWidget* parent = nullptr);
    void stepBy(int steps) override;

signals:
    void sig_stepped(int steps);
};
