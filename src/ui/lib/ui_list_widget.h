#pragma once
// Kit list: scrolls by dragging.

#include <QListWidget>

class ui_list_widget_t : public QListWidget {
    Q_OBJECT
public:
    explicit ui_list_widget_t(QWidget* parent = nullptr);
    ~ui_list_widget_t() override;
};
