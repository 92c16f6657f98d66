#pragma once
// Kit check box: 28 pixels high. Deliberately without a meta-object of its own.

#include <QCheckBox>

class ui_check_box_t : public QCheckBox {
public:
    explicit ui_check_box_t(QWidget* parent = nullptr);
    ui_check_box_t(const QString& text, QWidget* parent = nullptr);
};
