#pragma once
// Kit control: 28 pixels high like every single-line control of the program.

#include <QLineEdit>

class ui_line_edit_t : public QLineEdit {
    Q_OBJECT
public:
    explicit ui_line_edit_t(QWidget* parent = nullptr);
    ui_line_edit_t(const QString& text, QWidget* parent = nullptr);
};
