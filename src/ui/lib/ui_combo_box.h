#pragma once
// Kit combo box: 28 pixels high, with a frameless translucent pop-up that the style sheet
// draws and that scrolls by dragging.

#include <QComboBox>

class ui_combo_box_t : public QComboBox {
    Q_OBJECT
public:
    explicit ui_combo_box_t(QWidget* parent = nullptr);
    ~ui_combo_box_t() override;
};
