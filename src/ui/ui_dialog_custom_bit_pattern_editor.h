#pragma once
// The custom bit pattern editor: a text field of 0 and 1 with save, recall, clear and PN
// fills; an empty pattern cannot be confirmed.

#include "lib_types.h"
#include "ui_dialog_base.h"

class QAction;
class QLabel;
class QToolBar;
class ui_push_button_t;
class ui_user_pattern_text_edit_t;

class ui_dialog_custom_bit_pattern_editor_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_custom_bit_pattern_editor_t(QWidget* parent = nullptr);

    void set_pattern(const QString& text);
    QString get_pattern() const;

    ui_user_pattern_text_edit_t* editor() const { return m_editor; }
    QToolBar* tool_bar() const { return m_tools; }
    QAction* action(const QString& text) const;
    ui_push_button_t* ok_button() const { return m_ok; }
    // "1 024 bits; the design uses 2 048 (512 symbols of 4 bits): the pattern repeats."
    QLabel* count_label() const { return m_count; }

    // Runs the editor over `parent` starting from `pattern`; true with the edited pattern
    // in it when accepted.
    static bool run(QWidget* parent, QString& pattern);

private:
    void _set_bits(const lib_bit_arr_t& bits);
    void _save();
    void _recall();
    void _on_ok();

    QToolBar* m_tools;
    ui_user_pattern_text_edit_t* m_editor;
    ui_push_button_t* m_ok;
    ui_push_button_t* m_cancel;
    QLabel* m_count;
    void _update_count();
};
