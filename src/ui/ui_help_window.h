#pragma once
// Help > Contents: the user guide, shipped inside the program, in a window of its own.

#include "ui_dialog_base.h"

class QTextBrowser;

class ui_help_window_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_help_window_t(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
