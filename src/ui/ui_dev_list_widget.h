#pragma once
// The download dialog's list of instruments: one row per device in the order they appeared,
// with a waiting overlay until the worker's first report.

#include <QVector>

#include "ui_list_widget.h"

class QLabel;
class ui_dev_item_t;
class ui_devices_model_t;

class ui_dev_list_widget_t : public ui_list_widget_t {
    Q_OBJECT
public:
    explicit ui_dev_list_widget_t(ui_devices_model_t* devices, QWidget* parent = nullptr);

    const QVector<ui_dev_item_t*>& rows() const { return m_rows; }
    QLabel* overlay() const { return m_overlay; }
    // Says how to add an instrument while the list is empty and nothing is being looked for.
    QLabel* hint() const { return m_hint; }
    void show_overlay();
    void hide_overlay();
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _list_row(int device_row) const { return m_separators ? 2 * device_row : device_row; }
    void _add_row();
    void _remove_last_row();
    void _update_hint();

    ui_devices_model_t* m_devices;
    QVector<ui_dev_item_t*> m_rows;
    bool m_separators = true;
    QLabel* m_overlay;
    QLabel* m_hint;
};
