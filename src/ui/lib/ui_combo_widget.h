#pragma once
// A frame holding one kit combo box, reached through combo_box().

#include <QFrame>

class ui_combo_box_t;

class ui_combo_widget_t : public QFrame {
    Q_OBJECT
public:
    explicit ui_combo_widget_t(QWidget* parent = nullptr);
    ui_combo_box_t* combo_box() const { return m_comboBox; }

private:
    ui_combo_box_t* m_comboBox;
};
