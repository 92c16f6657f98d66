/*
 * Runs a callback with output redirected and returns the text it wrote. Qt messages gather in one
 * shared string, cleared at each start, so those captures must not be nested.
 */
#pragma once
// Captures standard output and Qt debug messages in Qt-side tests.

#include <QString>
#include <QtGlobal>
#include <functional>

#include <gtest/gtest.h>

inline std::string capture_stdout(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

inline QString& captured_qt_text()
{
    static QString text;
    return text;
}

inline QString capture_qt_message(const std::function<void()>& fn)
{
    captured_qt_text().clear();
    // Qt takes a plain function pointer, so the lambda cannot capture a local string.
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
        captured_qt_text() += msg;
    });
    fn();
    qInstallMessageHandler(previous);
    return captured_qt_text();
}
