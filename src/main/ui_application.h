#pragma once
// The application object. notify is overridden as the single place every event passes.

#include <QApplication>

class ui_application_t : public QApplication {
    Q_OBJECT
public:
    ui_application_t(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
