#pragma once
// The modulation panel's table of FSK tones: each symbol's frequency offset in kHz and in
// per cent of the deviation.

#include <QFrame>
#include <vector>

class QLabel;
class QStandardItemModel;
class ui_table_view_t;

class ui_mfsk_info_view_t : public QFrame {
public:
    explicit ui_mfsk_info_view_t(QWidget* parent = nullptr);

    ui_table_view_t* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    // Shown when the outermost tone lies beyond half the sample rate (it would alias).
    QLabel* alias_warning() const { return m_aliasWarning; }
    // The frequency offset the last result was given so that its phase closes over the loop.
    QLabel* seam_note() const { return m_seamNote; }
    void refresh();
    // Symbols in table order: 0 .. M/2 - 1 up, then M - 1 down to M/2.
    static std::vector<uint32_t> symbol_order(uint32_t m);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    ui_table_view_t* m_table;
    QStandardItemModel* m_model;
    QLabel* m_aliasWarning;
    QLabel* m_seamNote;
};
