#pragma once
// Tab bar of the kit's tab widget: a row of "TabButton" push buttons whose `selected`
// property the style sheet highlights. Tabs change on press and with the wheel.

#include <QFrame>

class QHBoxLayout;
class QLabel;

class ui_tab_bar_t : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int tabSpacing READ tab_spacing WRITE set_tab_spacing)
public:
    explicit ui_tab_bar_t(QWidget* parent = nullptr);

    void add_tab(const QString& title);
    void set_current_index(int index);
    int current_index() const { return m_currentIndex; }
    int count() const;
    QLabel* icon_label() const { return m_icon; }
    int tab_spacing() const;
    void set_tab_spacing(int spacing);

signals:
    void sig_current_tab_changed(int index);

private slots:
    void _on_tab_pressed();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* _button(int index) const;
    static void _set_selected(QWidget* button, bool selected);

    QLabel* m_icon;
    int m_currentIndex = 0;
    QHBoxLayout* m_buttonLayout;
};
