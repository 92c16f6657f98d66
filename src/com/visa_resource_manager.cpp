/*
 * Holds the resource manager session for the object's lifetime and uses it to list the instruments
 * that match an expression.
 */
#include "visa_resource_manager.h"

#include <cstring>

#include "visa_api.h"

using namespace tarvex_visa;

visa_resource_manager_t::visa_resource_manager_t(QObject* parent) : QObject(parent)
{
    // A manager that does not open makes every later find and open fail on its own.
    viOpenDefaultRM(&m_session);
}

visa_resource_manager_t::~visa_resource_manager_t()
{
    viClose(m_session);
}

// Returns an empty list when the search does not succeed, so no match and a failed search look
// alike.
QVector<QString> visa_resource_manager_t::find_resources(const QString& expression) const
{
    QVector<QString> found;
    char desc[VI_FIND_BUFLEN] = {};
    ViSession list = 0;
    ViUInt32 count = 0;
    const QByteArray expr = expression.toUtf8();
    if (viFindRsrc(m_session, expr.constData(), &list, &count, desc) != VI_SUCCESS)
        return found;
    for (ViUInt32 i = 0; i < count; ++i) {
        // viFindRsrc already delivered the first match in desc; a count of 3 therefore needs two
        // viFindNext calls. One that fails costs its own entry only.
        if (i > 0) {
            std::memset(desc, 0, sizeof desc);
            if (viFindNext(list, desc) != VI_SUCCESS)
                continue;
        }
        found.append(QString::fromUtf8(desc, static_cast<int>(strnlen(desc, sizeof desc))));
    }
    viClose(list);
    return found;
}
