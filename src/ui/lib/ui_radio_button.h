#pragma once
// Kit control: 28 pixels high like every single-line control of the program.

#include <QRadioButton>

class ui_radio_button_t : public QRadioButton {
    Q_OBJECT
public:
    explicit ui_radio_button_t(const QString& text, QWidget* parent = nullptr);
};
