#pragma once
// What the window keeps between runs beside the settings: the recent files (the last ten
// state and waveform files saved or recalled) and the last session's design, a state file
// written on exit and every few minutes while there are changes, with whether that session
// ended cleanly and with unsaved changes. Kept under the user's configuration directory, in
// the program's settings and a file beside them.

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

class ui_session_t : public QObject {
    Q_OBJECT
public:
    static constexpr int MOST_RECENT = 10;
    static constexpr int AUTOSAVE_MS = 3 * 60 * 1000;

    explicit ui_session_t(QObject* parent = nullptr);

    QStringList recent_files() const;
    void add_recent(const QString& path);
    void remove_recent(const QString& path);
    // The last session's design file, and whether it is worth offering at start (the session
    // before did not end cleanly or ended with unsaved changes). Read at construction.
    static QString session_file();
    bool offer_restore() const { return m_offer; }
    // Writes the design now (silently: a failure only costs the restore); on exit the end
    // is recorded too.
    bool save_now();
    void end(bool unsaved);

private:
    QTimer* m_timer;
    bool m_offer = false;
};
