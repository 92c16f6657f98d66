#pragma once
// A host for tests: answers file questions from a queue, records busy states and messages.

#include <QList>
#include <QStringList>

#include "vm_host.h"

struct test_host_t : vm_host_t {
    QStringList open_answers;  // taken from the front; empty means "cancelled"
    QStringList save_answers;
    QStringList messages;      // "Title: text"
    QStringList captions;      // every dialog caption asked for
    QStringList start_dirs;
    QStringList filters;
    int busy = 0;

    void busy_on(const QString&) override { ++busy; }
    void busy_off() override { --busy; }
    QString ask_open_path(const QString& caption, const QString& start_dir, const QString& filter) override
    {
        captions << caption;
        filters << filter;
        start_dirs << start_dir;
        return open_answers.isEmpty() ? QString() : open_answers.takeFirst();
    }
    QString ask_save_path(const QString& caption, const QString& start_dir, const QString&) override
    {
        captions << caption;
        start_dirs << start_dir;
        return save_answers.isEmpty() ? QString() : save_answers.takeFirst();
    }
    void show_message(message_t kind, const QString& text) override { messages << title_of(kind) + ": " + text; }
    // Unsaved changes: each question recorded, answered from the front (discard when none).
    QList<unsaved_t> unsaved_answers;
    QStringList unsaved_asked;
    unsaved_t ask_unsaved(const QString& text) override
    {
        unsaved_asked << text;
        return unsaved_answers.isEmpty() ? unsaved_t::DISCARD : unsaved_answers.takeFirst();
    }
};
