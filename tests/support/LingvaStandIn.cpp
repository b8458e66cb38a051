/*
 * Spells out the HTTP answer and the expected GET request as literal bytes, with reason phrases in
 * mixed case.
 */
#include "support/LingvaStandIn.h"

namespace {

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

// The target enters the request line unchanged, so it must already be percent-encoded. A GET has
// no body: the blank line from headerEnd() ends it.
QByteArray LingvaStandIn::expectedRequest(const QByteArray& target) const {
    return "GET " + target + " HTTP/1.1\r\nConnection: close\r\n" + headerEnd();
}
