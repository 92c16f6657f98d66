#pragma once
// Kit table: scrolls by dragging; a press on empty space clears the selection.

#include <QTableView>

class ui_table_view_t : public QTableView {
    Q_OBJECT
public:
    explicit ui_table_view_t(QWidget* parent = nullptr);
    ~ui_table_view_t() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
