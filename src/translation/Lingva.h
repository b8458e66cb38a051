#pragma once

#include "translation/Translation.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class CancelFlag;
class HttpClient;

// A Lingva instance: GET <address>/api/v1/<source>/<target>/<text>, the text one percent-encoded
// path segment; the answer is {"translation": ...}, a refusal {"error": ...}.
namespace Lingva {

// The request target: the address's own path, then the API's.
QByteArray RequestTarget(const QUrl& address, const QString& text, const QString& source,
                         const QString& target);

TranslationOutcome Translate(HttpClient& http, const QUrl& address, const QString& text,
                             const QString& source, const QString& target, CancelFlag* cancel = nullptr);

} // namespace Lingva
