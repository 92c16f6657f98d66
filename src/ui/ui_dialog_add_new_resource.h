#pragma once
// Asks for the address of a network instrument: an IP address or "localhost" (VXI-11),
// "address:port" (a raw socket instrument) or a whole TCPIP resource string.

#include "ui_dialog_base.h"

class ui_line_edit_t;
class ui_push_button_t;

class ui_dialog_add_new_resource_t : public ui_dialog_base_t {
    Q_OBJECT
public:
    explicit ui_dialog_add_new_resource_t(QWidget* parent = nullptr);

    ui_line_edit_t* address_edit() const { return m_address; }
    ui_push_button_t* ok_button() const { return m_ok; }
    // "localhost" in any case, or four dotted numbers of 0 to 255 (leading 0 or 1 allowed);
    // either of them with ":port" (1 to 65535); or a TCPIP resource string (VXI-11 or socket).
    static bool is_valid_address(const QString& text);

private:
    void _on_ok();

    ui_line_edit_t* m_address;
    ui_push_button_t* m_ok;
    ui_push_button_t* m_cancel;
};
