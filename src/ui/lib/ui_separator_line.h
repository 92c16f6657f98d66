#pragma once
// A thin horizontal or vertical line between groups of controls.

#include <QFrame>

class ui_separator_line_t : public QFrame {
    Q_OBJECT
public:
    ui_separator_line_t(Qt::Orientation orientation, int thickness, QWidget* parent = nullptr);
};
