#pragma once

#include "support/StandInService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A LibreTranslate server as its API documentation describes it (POST /translate, a JSON body,
// {"translatedText"} or {"error"} with 400, 403, 429 or 500), on a loopback StandInService.
// The answers are the bytes its Flask server sends: reason phrases in capitals, a JSON body.
class LibreTranslateStandIn {
public:
    StandInService& service() { return m_service; }
    QUrl url() const { return m_service.url(); }
    QList<QByteArray> requests() const { return m_service.requests(); }

    void enqueueTranslation(const QString& text);
    void enqueueError(int status, const QString& message);

    // The request a client must send with this JSON body, byte for byte, to `path` (the server's
    // own prefix, then /translate).
    QByteArray expectedRequest(const QByteArray& jsonBody, const QByteArray& path = "/translate") const;

    static QByteArray Answer(int status, const QByteArray& jsonBody);

private:
    StandInService m_service;
};
