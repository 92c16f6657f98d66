#pragma once
// Data source panel: where the bits come from, how many symbols at what rate, and the
// bits per symbol that follow from the modulation. Holds no settings: every edit goes to
// the view model, and the panel rewrites itself on each sig_update_ui.

#include "ui_group_box.h"

class QStackedLayout;
class ui_combo_box_t;
class ui_double_spin_box_t;
class ui_label_t;
class ui_spin_box_t;

class ui_data_source_box_t : public ui_group_box_t {
public:
    explicit ui_data_source_box_t(QWidget* parent = nullptr);

    ui_combo_box_t* selector() const { return m_selector; }
    ui_spin_box_t* symbol_length_box() const { return m_symbolLength; }
    ui_double_spin_box_t* symbol_rate_box() const { return m_symbolRate; }
    ui_label_t* bits_per_symbol_label() const { return m_bitsPerSymbol; }
    QStackedLayout* pages() const { return m_pages; }

    void update_ui();
    // What a user bit file must hold: only 0 and 1, one final line feed allowed. The bits
    // without that line feed, or a reason why the file cannot be used.
    // The same on another thread, the window painting meanwhile (a file may hold ten million bits).
    static bool read_bit_file_in_background(const QString& path, QString& bits, QString& reason);

private:
    void _select(int index);
    void _select_user_file();
    void _select_custom_pattern();

    ui_combo_box_t* m_selector;
    ui_spin_box_t* m_symbolLength;
    ui_double_spin_box_t* m_symbolRate;
    ui_label_t* m_bitsPerSymbol;
    QStackedLayout* m_pages;
};
