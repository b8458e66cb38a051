#pragma once

#include "support/StandInService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// What the stand-ins of the JSON services share: a loopback StandInService that answers with the
// bytes the service itself sends, a translation or an error message in a JSON object. Each
// stand-in keeps its own answer bytes and the request a client must send.
class JsonServiceStandIn {
public:
    StandInService& service() { return m_service; }
    QUrl url() const { return m_service.url(); }
    QList<QByteArray> requests() const { return m_service.requests(); }

    void enqueueTranslation(const QString& text);
    void enqueueError(int status, const QString& message);

protected:
    // The whole answer the service sends with this status and JSON body.
    using MakeAnswer = QByteArray (*)(int status, const QByteArray& jsonBody);

    // `translationKey`: the member of a translation answer that holds the text.
    JsonServiceStandIn(const char* translationKey, MakeAnswer answer)
        : m_translationKey(translationKey), m_answer(answer) {}

    // The lines a client's request ends its header with: Host (this stand-in), Accept,
    // User-Agent, and the blank line.
    QByteArray headerEnd() const;

private:
    const char* m_translationKey;
    MakeAnswer m_answer;
    StandInService m_service;
};
