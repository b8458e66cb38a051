/*
 * Writes out both sides of the HTTP exchange as literal bytes, so header order and spelling are
 * part of what a test compares.
 */
#include "support/LibreTranslateStandIn.h"

namespace {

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
    // Any other status takes the phrase of 500: 404 would go out as "404 INTERNAL SERVER ERROR".
    default:
        return "INTERNAL SERVER ERROR";
    }
}

} // namespace

QByteArray LibreTranslateStandIn::Answer(int status, const QByteArray& jsonBody) {
    // Content-Length counts bytes, not characters: an é in a UTF-8 body adds two.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
           "\r\nServer: waitress\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(jsonBody.size()) + "\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + jsonBody;
}

QByteArray LibreTranslateStandIn::expectedRequest(const QByteArray& jsonBody, const QByteArray& path) const {
    return "POST " + path + " HTTP/1.1\r\nConnection: close\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + QByteArray::number(jsonBody.size()) + "\r\n" + headerEnd() + jsonBody;
}
