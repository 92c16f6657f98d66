#pragma once
// Kit tab widget: the kit's tab bar above a stacked page area.

#include <QFrame>

class QStackedLayout;
class ui_tab_bar_t;

class ui_tab_widget_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_tab_widget_t(QWidget* parent = nullptr);

    void add_tab(QWidget* page, const QString& title);
    void set_current_index(int index);
    void set_icon(const QString& path);
    ui_tab_bar_t* tab_bar() const { return m_tabBar; }
    QStackedLayout* page_layout() const { return m_pageLayout; }

private:
    ui_tab_bar_t* m_tabBar;
    QFrame* m_body;
    QStackedLayout* m_pageLayout;
};
