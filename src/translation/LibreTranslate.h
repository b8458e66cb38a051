#pragma once

#include "translation/Translation.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class CancelFlag;
class HttpClient;

// A LibreTranslate server: POST <address>/translate with the JSON body {"q", "source", "target",
// "format": "text"} and "api_key" when a key is set; the answer is {"translatedText": ...}, a
// refusal {"error": ...} with 400, 403, 429 or 500.
namespace LibreTranslate {

QByteArray RequestBody(const QString& text, const QString& source, const QString& target, const QString& key);

TranslationOutcome Translate(HttpClient& http, const QUrl& address, const QString& key, const QString& text,
                             const QString& source, const QString& target, CancelFlag* cancel = nullptr);

} // namespace LibreTranslate
