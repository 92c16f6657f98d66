/*
 * Runs the application's real startup and event loop, then checks what was seen. Each test hands
 * main_startup_t::run a hook that receives the main window and queues a timer; its callback
 * inspects or drives the window and ends the loop. Results go into local variables, because the
 * window can only be examined while run is active, and are mostly asserted once it has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "main_startup.h"
#include "ui_main_window.h"

#include <QAction>
#include <QFontInfo>

TEST(startup, shows_the_main_window_and_exits_cleanly)
{
    // QApplication keeps a reference to argc and may edit argv, so these are writable locals that
    // outlive the run.
    int argc = 1;
    char name[] = "tarvex";
    char* argv[] = {name, nullptr};
    QString title;
    QSize size;
    bool visible = false;
    QString font;
    const int code = main_startup_t::run(argc, argv, [&](QMainWindow* window) {
        // The window pointer is captured by value because the hook's parameter is gone by the time
        // the timer fires; the locals outlive run and can be taken by reference.
        QTimer::singleShot(0, window, [&, window] {
            title = window->windowTitle();
            size = window->size();
            visible = window->isVisible();
            font = QApplication::font().family();
            window->close();
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(title, "Tarvex");
    EXPECT_EQ(size, QSize(1100, 700));
    EXPECT_TRUE(visible);
    EXPECT_EQ(qgetenv("QT_DBL_CLICK_DIST"), "25");
    EXPECT_EQ(qgetenv("QT_DBL_TAP_DIST"), "25");
}

TEST(startup, file_exit_ends_with_code_zero)
{
    int argc = 1;
    char name[] = "tarvex";
    char* argv[] = {name, nullptr};
    bool found = false;
    const int code = main_startup_t::run(argc, argv, [&](QMainWindow* window) {
        QTimer::singleShot(0, window, [&, window] {
            auto* main = qobject_cast<ui_main_window_t*>(window);
            QAction* exit = main ? main->menu_action("Exit") : nullptr;
            found = exit != nullptr;
            // If the action is missing, closing the window still ends the loop, so the test fails
            // on found instead of hanging.
            if (exit)
                exit->trigger();
            else
                window->close();
        });
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(code, 0);
}

// The sheet parses, every image it names loads, every property it sets exists: Qt says
// nothing about the look while the window comes up and paints.
TEST(startup, the_style_sheet_applies_without_a_warning)
{
    // Qt takes a plain function pointer as handler, so the lambda cannot capture; a static list is
    // reachable without that.
    static QStringList messages;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                 const QString& text) {
        if (type != QtDebugMsg)
            messages << text;
    });
    int argc = 1;
    char name[] = "tarvex";
    char* argv[] = {name, nullptr};
    QString base_family;
    bool mono_fixed = false;
    main_startup_t::run(argc, argv, [&](QMainWindow* window) {
        // The delay lets the window come up first, so that messages from that stage are collected
        // too.
        QTimer::singleShot(300, window, [&, window] {
            window->grab();  // paints every visible widget, images included
            // The Windows fonts the sheet names resolve to installed ones of the same kind.
            base_family = QFontInfo(QFont("Microsoft YaHei")).family();
            mono_fixed = QFontInfo(QFont("Consolas")).fixedPitch();
            window->close();
        });
    });
    EXPECT_TRUE(QStringList({"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Noto Sans", "DejaVu Sans", "Liberation Sans"})
                    .contains(base_family))
        << base_family.toStdString();
    EXPECT_TRUE(mono_fixed);
    // The previous handler returns before the assertions, so later tests do not write into this
    // list.
    qInstallMessageHandler(previous);
    // Only messages about styles, unopened files or unknown properties fail the test; other
    // warnings are let through.
    for (const QString& m : messages) {
        EXPECT_FALSE(m.contains("style", Qt::CaseInsensitive)) << m.toStdString();
        EXPECT_FALSE(m.contains("Cannot open file")) << m.toStdString();
        EXPECT_FALSE(m.contains("Unknown property")) << m.toStdString();
    }
}
