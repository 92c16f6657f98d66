#pragma once
// Kit menu: frameless, without drop shadow and with a translucent background, so that the
// style sheet draws it whole (rounded corners included).

#include <QMenu>

class ui_menu_t : public QMenu {
    Q_OBJECT
public:
    explicit ui_menu_t(const QString& title, QWidget* parent = nullptr);
};
