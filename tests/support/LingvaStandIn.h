#pragma once

#include "support/StandInService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A Lingva instance as its API documentation describes it (GET /api/v1/{source}/{target}/{text},
// {"translation"} or {"error"}), on a loopback StandInService. The answers are the bytes its
// Next.js server sends.
class LingvaStandIn {
public:
    StandInService& service() { return m_service; }
    QUrl url() const { return m_service.url(); }
    QList<QByteArray> requests() const { return m_service.requests(); }

    void enqueueTranslation(const QString& text);
    void enqueueError(int status, const QString& message);

    // The request a client must send for this request target, byte for byte.
    QByteArray expectedRequest(const QByteArray& target) const;

    static QByteArray Answer(int status, const QByteArray& jsonBody);

private:
    StandInService m_service;
};
