#include "translation/Lingva.h"

#include "translation/HttpClient.h"
#include "translation/JsonService.h"

namespace {

// Everything but the unreserved characters is escaped, "/" above all: the text stays one segment,
// and neither it nor the codes can reach another path. "." and ".." would still name this folder
// and the one above, so their dots are escaped too.
QByteArray segment(const QString& text) {
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return QUrl::toPercentEncoding(text, QByteArray(), ".");
    return QUrl::toPercentEncoding(text);
}

} // namespace

QByteArray Lingva::RequestTarget(const QUrl& address, const QString& text, const QString& source,
                                 const QString& target) {
    const QUrl api = JsonService::Endpoint(address, QStringLiteral("/api/v1/"));
    return api.path(QUrl::FullyEncoded).toLatin1() + segment(source) + '/' + segment(target) + '/' +
           segment(text);
}

TranslationOutcome Lingva::Translate(HttpClient& http, const QUrl& address, const QString& text,
                                     const QString& source, const QString& target, CancelFlag* cancel) {
    JsonService::PrepareRequest(http, false);
    const QByteArray requestTarget = RequestTarget(address, text, source, target);
    return JsonService::Exchange(http, address, "translation", QString(), [&](AnswerSink& answer) {
        http.Get(address, requestTarget, answer, cancel);
    });
}
