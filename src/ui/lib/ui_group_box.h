#pragma once
// Titled frame of every parameter panel: a 28-pixel title bar with icon and title above a
// body on which users install their own layout.

#include <QFrame>

class QGroupBox;
class QHBoxLayout;
class QLabel;

class ui_group_box_t : public QFrame {
    Q_OBJECT
public:
    ui_group_box_t(const QString& icon_path, const QString& title, QWidget* parent = nullptr);
    QGroupBox* body() const { return m_body; }
    QHBoxLayout* title_bar_layout() const { return m_titleBarLayout; }
    QLabel* title_label() const { return m_title; }

private:
    QFrame* m_titleBar;
    QLabel* m_icon;
    QLabel* m_title;
    QGroupBox* m_body;
    QHBoxLayout* m_titleBarLayout;
};
