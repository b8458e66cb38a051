#pragma once

#include "translation/Translation.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class AnswerSink;
class HttpClient;

// What the services that answer in JSON (LibreTranslate, Lingva) share: the request header, and
// the reading of the answer. The answer must be an object whose string `member` is the
// translation; a refusal whose body is an object with a string "error" has that text as its
// cause. Everything else fails as the web service's answers do, with the same causes.
namespace JsonService {

// The JSON text of a string, quotes included.
QByteArray Quoted(const QString& text);

// `address` with `path` after its own path, which may end in "/" or not.
QUrl Endpoint(const QUrl& address, const QString& path);

// The request header: Connection, Content-Type (with a body), Host, Accept, User-Agent.
void PrepareRequest(HttpClient& http, bool withBody);

// Runs `send`, which makes the exchange with `server` and hands the answer to the sink, and
// reads the translation out of the answer. `secret` (an API key) never appears in a cause.
TranslationOutcome Exchange(HttpClient& http, const QUrl& server, const char* member, const QString& secret,
                            const std::function<void(AnswerSink& answer)>& send);

} // namespace JsonService
