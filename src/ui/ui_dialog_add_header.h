#pragma once
// Control > Add Header: puts a header (proposed from the current design, editable) in
// front of a raw I/Q sample file and writes the result as a waveform file.

#include "ui_dialog_base.h"

class QTextEdit;
class ui_line_edit_t;
class ui_push_button_t;

class ui_dialog_add_header_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_add_header_t(QWidget* parent = nullptr);

    QTextEdit* header_edit() const { return m_header; }
    ui_line_edit_t* source_edit() const { return m_source; }
    ui_line_edit_t* output_edit() const { return m_output; }
    ui_push_button_t* source_button() const { return m_sourceButton; }
    ui_push_button_t* output_button() const { return m_outputButton; }
    ui_push_button_t* ok_button() const { return m_ok; }

private:
    void _select_source();
    void _select_output();
    void _update_ok();
    void _on_ok();

    QTextEdit* m_header;
    ui_line_edit_t* m_source;
    ui_line_edit_t* m_output;
    ui_push_button_t* m_sourceButton;
    ui_push_button_t* m_outputButton;
    ui_push_button_t* m_ok;
    ui_push_button_t* m_cancel;
};
