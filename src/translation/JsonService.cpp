#include "translation/JsonService.h"

#include "core/ProductProfile.h"
#include "core/UserText.h"
#include "translation/AnswerSink.h"
#include "translation/FailureCause.h"
#include "translation/HttpClient.h"
#include "translation/ResultParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

// The body held whole: the client has refused it already when it is over its limit.
struct Collected : AnswerSink {
    QByteArray bytes;
    void Expect(qint64 length) override { bytes.reserve(length); }
    void Add(const char* data, qsizetype size) override { bytes.append(data, size); }
};

// The first JSON value of the body, as an object; text after it is ignored, as for the web
// service's answers.
std::optional<QJsonObject> objectOf(QByteArray body) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // For trailing text the parser reports the offset where it starts, so cutting there and
    // parsing again leaves the first value alone: {"a":1}xyz is cut to its first seven bytes.
    if (error.error == QJsonParseError::GarbageAtEnd) {
        body.truncate(error.offset);
        document = QJsonDocument::fromJson(body, &error);
    }
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A service's own words, on one line and of a readable length, the secret blanked out.
QString said(const QString& text, const QString& secret) {
    constexpr qsizetype Longest = 300;
    QString line = text.simplified();
    // Replacing an empty string would put "(key)" between all the characters. The key is replaced
    // before the cut, because a cut through it would leave a part that no longer matches.
    if (!secret.isEmpty())
        line.replace(secret, QStringLiteral("(key)"));
    if (line.size() > Longest)
        line = line.left(Longest) + QStringLiteral("...");
    return line;
}

// The service's own reason for a refusal, with the wait that a 429 asks for.
TranslationOutcome ownWords(const HttpError& error, const QString& text) {
    const QString wait = IsTooManyRequests(error) ? RequestedWait(error) : QString();
    const QString stop = text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
    TranslationOutcome outcome =
        TranslationFailed(ResultParser::ParseError,
                          wait.isEmpty() ? text : text + stop + UserText::Get("strAsksToWait").arg(wait));
    outcome.tooManyRequests = IsTooManyRequests(error);
    return outcome;
}

TranslationOutcome refused(const HttpError& error, const QString& secret) {
    if (error.kind() == HttpError::Kind::Status) {
        const std::optional<QJsonObject> answer = objectOf(error.body());
        if (answer && answer->value(QLatin1String("error")).isString()) {
            const QString text = said(answer->value(QLatin1String("error")).toString(), secret);
            if (!text.isEmpty())
                return ownWords(error, text);
        }
    }
    TranslationOutcome outcome = ExchangeFailed(error);
    outcome.cause = said(outcome.cause, secret);
    return outcome;
}

} // namespace

QByteArray JsonService::Quoted(const QString& text) {
    // The string is written as an array of one element and the two brackets are cut off again: hi
    // becomes ["hi"], then "hi" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QUrl JsonService::Endpoint(const QUrl& address, const QString& path) {
    QUrl url = address;
    QString base = address.path();
    // All trailing slashes go, since path brings its own: "/api//" and "/translate" give
    // "/api/translate", and a bare "/" becomes empty.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

void JsonService::PrepareRequest(HttpClient& http, bool withBody) {
    // One assignment of the whole field set, as for the web service.
    HttpClient::RequestFields fields;
    fields.Connection = "close";
    fields.ContentType = withBody ? "application/json" : "";
    fields.Accept = "application/json";
    fields.UserAgent = ProductProfile::ProductTitle;
    http.Request = fields;
}

TranslationOutcome JsonService::Exchange(HttpClient& http, const QUrl& server, const char* member,
                                         const QString& secret,
                                         const std::function<void(AnswerSink&)>& send) {
    struct ErrorBodies {
        HttpClient& http;
        bool before = http.ReadErrorBody;
        ~ErrorBodies() { http.ReadErrorBody = before; }
    } errorBodies{http};
    http.ReadErrorBody = true;
    try {
        Collected answer;
        send(answer);
        const std::optional<QJsonObject> object = objectOf(std::move(answer.bytes));
        const QJsonValue translation = object ? object->value(QLatin1String(member)) : QJsonValue();
        if (!translation.isString())
            return TranslationFailed(ResultParser::ParseError, NoTranslationCause(http.Destination(server)));
        return TranslationOutcome::Of(TranslationOutcome::Result::Translated, translation.toString());
    } catch (const HttpError& error) {
        return refused(error, secret);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    } catch (const std::exception& error) {
        return TranslationFailed(ResultParser::ParseError, said(UserText::Get("strTranslationError")
                                                                    .arg(QString::fromLocal8Bit(error.what()),
                                                                         http.Destination(server)),
                                                                secret));
    }
}
