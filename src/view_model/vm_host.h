#pragma once
// How the view model reaches the person using it: a busy state, questions for file paths
// and message boxes. The main window answers with widgets; the command line and tests
// answer without them, so the view model itself needs no widget library.

#include <QString>

class vm_host_t {
public:
    enum class message_t { WARNING, ERROR, INFORMATION };
    enum class unsaved_t { SAVE, DISCARD, CANCEL };

    virtual ~vm_host_t() = default;
    // Long work has started; with a text the host blocks input and shows it until busy_off,
    // with an empty text (a short file write) a wait cursor is enough.
    virtual void busy_on(const QString& text) = 0;
    virtual void busy_off() = 0;
    // An empty path means the person cancelled.
    virtual QString ask_open_path(const QString& caption, const QString& start_dir, const QString& filter) = 0;
    virtual QString ask_save_path(const QString& caption, const QString& start_dir, const QString& filter) = 0;
    virtual void show_message(message_t kind, const QString& text) = 0;
    // Unsaved changes would be lost: save them first, discard them, or do nothing. Where no
    // one can be asked (the command line, tests) the changes are the caller's to keep.
    virtual unsaved_t ask_unsaved(const QString& text)
    {
        (void)text;
        return unsaved_t::DISCARD;
    }

    // The box title of a message kind: "Warning", "Error" or "Information".
    static QString title_of(message_t kind);
};
