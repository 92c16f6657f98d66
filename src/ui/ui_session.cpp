/*
 * Keeps the recent file list and enough of the last session to offer it again. The constructor
 * reads the flags left by the previous run, then marks this run as not cleanly ended; only end
 * sets that mark back, so a crash leaves it false for the next start. In between, a timer saves
 * the design while it is modified.
 */
#include "ui_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtDebug>

#include "vm_main.h"
#include "vm_output_set.h"
#include "vm_state_file.h"

ui_session_t::ui_session_t(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    QSettings s("Tarvex", "Tarvex");
    // The defaults make a first run count as clean and saved, so nothing is offered. Both flags
    // must be read before clean_exit is overwritten below.
    const bool clean = s.value("session/clean_exit", true).toBool();
    const bool unsaved = s.value("session/unsaved", false).toBool();
    m_offer = (!clean || unsaved) && QFileInfo(session_file()).isFile();
    s.setValue("session/clean_exit", false);  // until this session ends
    m_timer->setInterval(AUTOSAVE_MS);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (vm_main_t::instance()->is_modified())
            save_now();
    });
    m_timer->start();
}

QString ui_session_t::session_file()
{
    return QFileInfo(QSettings("Tarvex", "Tarvex").fileName()).absolutePath() + "/last_session.ini";
}

QStringList ui_session_t::recent_files() const
{
    return QSettings("Tarvex", "Tarvex").value("recent/files").toStringList();
}

void ui_session_t::add_recent(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (full == QFileInfo(session_file()).absoluteFilePath())
        return;  // the session's own file is no file of the user's
    QStringList files = recent_files();
    // Removing the path first moves a file used again to the front instead of listing it twice; an
    // eleventh file pushes out the oldest.
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > MOST_RECENT)
        files.removeLast();
    QSettings("Tarvex", "Tarvex").setValue("recent/files", files);
}

void ui_session_t::remove_recent(const QString& path)
{
    QStringList files = recent_files();
    // Matches the exact text, so pass the absolute path as recent_files returned it.
    files.removeAll(path);
    QSettings("Tarvex", "Tarvex").setValue("recent/files", files);
}

bool ui_session_t::save_now()
{
    const QString path = session_file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    vm_output_set_t file;
    QString error;
    // commit runs only if staging succeeded; either step's message ends up in error.
    const bool ok = file.stage(QFile::encodeName(path), vm_state_file_t::build(*vm_main_t::instance()), error) &&
                    file.commit(error);
    if (!ok)
        qWarning().noquote() << "the session could not be kept:" << error;
    return ok;
}

void ui_session_t::end(bool unsaved)
{
    save_now();
    QSettings s("Tarvex", "Tarvex");
    s.setValue("session/unsaved", unsaved);
    s.setValue("session/clean_exit", true);
}
