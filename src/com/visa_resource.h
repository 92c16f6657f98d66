#pragma once
// One instrument: its session, raw and text writes, whole answers, and the identification
// read when the session opens. Lives in the communication worker's thread.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "visa_backend.h"
#include "visa_types.h"

using visa_access_mode_t = tarvex_visa::ViUInt32;
using u32 = uint32_t;

class visa_resource_t : public QObject {
    Q_OBJECT
public:
    visa_resource_t(const QString& name, QObject* parent);
    ~visa_resource_t() override;

    bool open(visa_access_mode_t mode, u32 timeout_ms);
    bool close();
    bool is_open() const { return m_session != 0; }
    QString idn() const { return is_open() ? m_idn : QString(); }
    QString resource_name() const { return m_name; }
    u32 write(const QString& command);
    u32 write(const QByteArray& data);
    QByteArray read();
    QByteArray query(const QString& command);

    // The I/O timeout of the open session, and progress reports of long writes.
    void set_timeout(u32 ms);
    void set_progress(visa_backend_t::progress_t progress);

private:
    QString m_name;
    tarvex_visa::ViSession m_session = 0;
    QString m_idn;
};
