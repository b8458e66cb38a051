/*
 * Builds complete HTTP answers and queues them as raw bytes on the loopback service, which sends
 * them unchanged. It also builds the request text that a test can compare with the bytes the
 * service recorded.
 */
#include "support/LibreTranslateStandIn.h"

#include "support/TestFiles.h"

namespace {

// A status not listed gets the phrase of 500: 502 would go out as "502 INTERNAL SERVER ERROR".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "BAD REQUEST";
    case 403:
        return "FORBIDDEN";
    case 429:
        return "TOO MANY REQUESTS";
    default:
        return "INTERNAL SERVER ERROR";
    }
}

} // namespace

// Content-Length counts bytes, not characters: {"a":"é"} in UTF-8 counts as 10.
QByteArray LibreTranslateStandIn::Answer(int status, const QByteArray& jsonBody) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nServer: waitress\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(jsonBody.size()) + "\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + jsonBody;
}

void LibreTranslateStandIn::enqueueTranslation(const QString& text) {
    m_service.enqueueRaw(Answer(200, JsonObjectText("translatedText", text)));
}

void LibreTranslateStandIn::enqueueError(int status, const QString& message) {
    m_service.enqueueRaw(Answer(status, JsonObjectText("error", message)));
}

// The Host line holds the port of this instance's service, so the text cannot be shared between
// instances.
QByteArray LibreTranslateStandIn::expectedRequest(const QByteArray& jsonBody, const QByteArray& path) const {
    return "POST " + path + " HTTP/1.1\r\nConnection: close\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + QByteArray::number(jsonBody.size()) +
           "\r\nHost: 127.0.0.1:" + QByteArray::number(m_service.port()) +
           "\r\nAccept: application/json\r\nUser-Agent: Zarnovel\r\n\r\n" + jsonBody;
}
