#pragma once
// The outputs of one run, put in place together: each file is written in full to a
// temporary file beside it, and only when all are complete are they renamed over the old
// ones, so a full disk, an error or a signal leaves the old set, never a new waveform
// beside an old table. Paths are the file system's own bytes: a name that is not UTF-8 is
// written under that very name.

#include <QByteArray>
#include <QString>
#include <vector>

class vm_output_set_t {
public:
    vm_output_set_t() = default;
    ~vm_output_set_t();  // removes every temporary not committed
    vm_output_set_t(const vm_output_set_t&) = delete;
    vm_output_set_t& operator=(const vm_output_set_t&) = delete;

    // Writes `bytes` to a temporary file beside `path`; false with the reason
    // ("cannot write PATH: No space left on device").
    bool stage(const QByteArray& path, const QByteArray& bytes, QString& error);
    // Renames every staged file into place, with SIGINT and SIGTERM held back meanwhile.
    bool commit(QString& error);
    // The system's words for the last failure alone ("No space left on device").
    QString last_reason() const { return m_reason; }

    // From now on SIGINT and SIGTERM remove the temporaries of every set and end the
    // process with 130 and 143. For programs that own their signals (the command line).
    static void remove_on_signals();
    // A path as text for messages (bytes that are not UTF-8 shown as U+FFFD).
    static QString display(const QByteArray& path);

private:
    struct staged_t {
        QByteArray path;
        QByteArray temp;
        int slot;
    };
    bool _failed(const QByteArray& path, int error_number, QString& error);

    std::vector<staged_t> m_staged;
    QString m_reason;
};
