#pragma once
// Kit control: 28 pixels high like every single-line control of the program.

#include <QPushButton>

class ui_push_button_t : public QPushButton {
    Q_OBJECT
public:
    explicit ui_push_button_t(const QString& text, QWidget* parent = nullptr);
    ui_push_button_t(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
};
