/*
 * Translates one text through a LibreTranslate server: builds the JSON body, posts it to the
 * server's translate path and leaves reading the answer to JsonService::Exchange.
 */
#include "translation/LibreTranslate.h"

#include "translation/HttpClient.h"
#include "translation/JsonService.h"

using JsonService::Quoted;

QByteArray LibreTranslate::RequestBody(const QString& text, const QString& source, const QString& target,
                                       const QString& key) {
    // Each value goes through Quoted, so quotes and line breaks in the text cannot end its string
    // early. The closing brace waits until the optional key is in.
    QByteArray body = "{\"q\":" + Quoted(text) + ",\"source\":" + Quoted(source) +
                      ",\"target\":" + Quoted(target) + ",\"format\":\"text\"";
    if (!key.isEmpty())
        body += ",\"api_key\":" + Quoted(key);
    return body + '}';
}

TranslationOutcome LibreTranslate::Translate(HttpClient& http, const QUrl& address, const QString& key,
                                             const QString& text, const QString& source,
                                             const QString& target, CancelFlag* cancel) {
    JsonService::PrepareRequest(http, true);
    const QUrl url = JsonService::Endpoint(address, QStringLiteral("/translate"));
    const QByteArray body = RequestBody(text, source, target, key);
    // The key is passed on so that it can be blanked out of a cause. Exchange runs the callback
    // before it returns, so capturing the locals by reference is enough.
    return JsonService::Exchange(http, url, "translatedText", key,
                                 [&](AnswerSink& answer) { http.PostBody(url, body, answer, cancel); });
}
