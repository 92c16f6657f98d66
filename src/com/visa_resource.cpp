#include "visa_resource.h"

#include <QtDebug>
#include <cstdio>
#include <cstring>

#include "visa_api.h"
#include "visa_resource_manager.h"

using namespace tarvex_visa;

namespace {
constexpr ViUInt32 PIECE = 256;  // answers are read in pieces of this size
}

visa_resource_t::visa_resource_t(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

visa_resource_t::~visa_resource_t()
{
    close();
}

bool visa_resource_t::open(visa_access_mode_t mode, u32 timeout_ms)
{
    if (is_open())
        return true;
    auto* manager = qobject_cast<visa_resource_manager_t*>(parent());
    if (manager == nullptr)
        return false;
    const QByteArray name = m_name.toUtf8();
    const ViStatus status = viOpen(manager->session(), name.constData(), mode, timeout_ms, &m_session);
    if (status != VI_SUCCESS) {  // warnings count as failures too
        qDebug().noquote() << "Open resource" << QString("\"%1\"").arg(m_name) << "failed:" << status;
        m_session = 0;
        return false;
    }
    QByteArray answer = query("*IDN?");
    const int zero = answer.indexOf('\0');
    if (zero >= 0)
        answer.truncate(zero);
    m_idn = QString::fromUtf8(answer).trimmed();
    return true;
}

bool visa_resource_t::close()
{
    if (!is_open()) {
        m_idn.clear();
        return true;
    }
    const ViStatus status = viClose(m_session);
    if (status == VI_WARN_NULL_OBJECT)
        qDebug() << "[Warning] visa_resource_t::close() >> The specified object reference is uninitialized.";
    m_session = 0;
    return status == VI_SUCCESS || status == VI_WARN_NULL_OBJECT;
}

u32 visa_resource_t::write(const QString& command)
{
    if (!is_open())
        return 0;
    const QByteArray bytes = command.toUtf8();
    ViUInt32 written = 0;
    const ViStatus status = viWrite(m_session, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<ViUInt32>(bytes.size()), &written);
    if (status == VI_SUCCESS)
        return written;
    std::printf("cmd: '%s' exec error -> %d\n", bytes.constData(), status);
    std::fflush(stdout);
    return 0;
}

u32 visa_resource_t::write(const QByteArray& data)
{
    if (!is_open())
        return 0;
    ViUInt32 written = 0;
    const ViStatus status = viWrite(m_session, reinterpret_cast<const unsigned char*>(data.constData()),
                                    static_cast<ViUInt32>(data.size()), &written);
    return status == VI_SUCCESS ? written : 0;
}

QByteArray visa_resource_t::read()
{
    QByteArray answer;
    if (!is_open())
        return answer;
    for (;;) {
        unsigned char buffer[PIECE];
        std::memset(buffer, 0, sizeof buffer);
        ViUInt32 got = 0;
        const ViStatus status = viRead(m_session, buffer, PIECE, &got);
        if (status < 0)
            return QByteArray();  // an error (a timeout too) drops what came before
        if (status > 0 && status != VI_SUCCESS_TERM_CHAR && status != VI_SUCCESS_MAX_CNT)
            return QByteArray();
        if (got != 0)
            answer.append(reinterpret_cast<const char*>(buffer), static_cast<int>(got));
        if (status == VI_SUCCESS)
            return answer;
    }
}

QByteArray visa_resource_t::query(const QString& command)
{
    return write(command) != 0 ? read() : QByteArray();
}

void visa_resource_t::set_timeout(u32 ms)
{
    if (is_open())
        tarvex_visa::set_timeout(m_session, ms);
}

void visa_resource_t::set_progress(visa_backend_t::progress_t progress)
{
    if (is_open())
        tarvex_visa::set_progress(m_session, std::move(progress));
}
