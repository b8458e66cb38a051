/*
 * Turns a translation or an error into a complete HTTP answer, queued raw on the loopback service.
 * For comparison with what arrived, it also gives the exact GET request expected from the client.
 */
#include "support/LingvaStandIn.h"

#include "support/TestFiles.h"

namespace {

// Any other status gets the phrase of 500, so 429 would go out as "429 Internal Server Error".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    default:
        return "Internal Server Error";
    }
}

} // namespace

QByteArray LingvaStandIn::Answer(int status, const QByteArray& jsonBody) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nVary: Accept-Encoding\r\nContent-Length: " +
           QByteArray::number(jsonBody.size()) + "\r\nConnection: close\r\n\r\n" + jsonBody;
}

void LingvaStandIn::enqueueTranslation(const QString& text) {
    m_service.enqueueRaw(Answer(200, JsonObjectText("translation", text)));
}

void LingvaStandIn::enqueueError(int status, const QString& message) {
    m_service.enqueueRaw(Answer(status, JsonObjectText("error", message)));
}

// The target goes in as it stands, so the caller passes it already percent-encoded. A GET has no
// body, and the text ends at the blank line.
QByteArray LingvaStandIn::expectedRequest(const QByteArray& target) const {
    return "GET " + target +
           " HTTP/1.1\r\nConnection: close\r\nHost: 127.0.0.1:" + QByteArray::number(m_service.port()) +
           "\r\nAccept: application/json\r\nUser-Agent: Zarnovel\r\n\r\n";
}
