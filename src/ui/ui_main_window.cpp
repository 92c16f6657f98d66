#include "ui_main_window.h"

#include <QLabel>

ui_main_window_t::ui_main_window_t(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Tarvex");
    auto* placeholder = new QLabel(tr("Tarvex"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}
