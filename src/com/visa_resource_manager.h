#pragma once
// The instrument I/O resource manager session, and the search for instruments.

#include <QObject>
#include <QString>
#include <QVector>

#include "visa_types.h"

class visa_resource_manager_t : public QObject {
    Q_OBJECT
public:
    explicit visa_resource_manager_t(QObject* parent = nullptr);
    ~visa_resource_manager_t() override;

    tarvex_visa::ViSession session() const { return m_session; }
    // The resource strings matching a search expression, in the order they are reported.
    QVector<QString> find_resources(const QString& expression) const;

private:
    tarvex_visa::ViSession m_session = 0;
};
