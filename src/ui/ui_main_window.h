#pragma once
// The program's only top-level window.

#include <QMainWindow>

class ui_main_window_t : public QMainWindow {
    Q_OBJECT
public:
    explicit ui_main_window_t(QWidget* parent = nullptr);
};
