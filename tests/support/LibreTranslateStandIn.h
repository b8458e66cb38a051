#pragma once

#include "support/JsonServiceStandIn.h"

#include <QByteArray>

// A LibreTranslate server as its API documentation describes it (POST /translate, a JSON body,
// {"translatedText"} or {"error"} with 400, 403, 429 or 500), on a JsonServiceStandIn.
// The answers are the bytes its Flask server sends: reason phrases in capitals, a JSON body.
class LibreTranslateStandIn : public JsonServiceStandIn {
public:
    LibreTranslateStandIn() : JsonServiceStandIn("translatedText", &Answer) {}

    // The request a client must send with this JSON body, byte for byte, to `path` (the server's
    // own prefix, then /translate).
    QByteArray expectedRequest(const QByteArray& jsonBody, const QByteArray& path = "/translate") const;

    static QByteArray Answer(int status, const QByteArray& jsonBody);
};
