#pragma once
// Base of the program's own dialogs: a close button and a title, nothing else.

#include <QDialog>

class ui_dialog_base_t : public QDialog {
    Q_OBJECT
public:
    explicit ui_dialog_base_t(QWidget* parent = nullptr);
    ui_dialog_base_t(const QString& title, QWidget* parent = nullptr);
};
