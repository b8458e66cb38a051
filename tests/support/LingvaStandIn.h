#pragma once

#include "support/JsonServiceStandIn.h"

#include <QByteArray>

// A Lingva instance as its API documentation describes it (GET /api/v1/{source}/{target}/{text},
// {"translation"} or {"error"}), on a JsonServiceStandIn. The answers are the bytes its
// Next.js server sends.
class LingvaStandIn : public JsonServiceStandIn {
public:
    LingvaStandIn() : JsonServiceStandIn("translation", &Answer) {}

    // The request a client must send for this request target, byte for byte.
    QByteArray expectedRequest(const QByteArray& target) const;

    static QByteArray Answer(int status, const QByteArray& jsonBody);
};
