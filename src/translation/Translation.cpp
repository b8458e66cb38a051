/*
 * Takes one text through the exchange with the service and turns whatever happens into a
 * TranslationOutcome. Translate wraps the inner translate, which checks the address, sends the
 * request, reads the answer and unescapes it; exceptions that leave it are sorted into outcomes by
 * the wrapper. A failure's fixed line stays English in the outcome and is looked up in the user's
 * language by ShownText, while its cause is already worded when the outcome is made.
 */
#include "translation/Translation.h"

#include "core/UserText.h"
#include "translation/AnswerReader.h"
#include "translation/FailureCause.h"
#include "translation/HttpClient.h"
#include "translation/ResultParser.h"

#include <utility>

namespace {

// The fixed first line in the language the user reads; the outcome keeps the English one.
QString FixedText(const QString& text) {
    static const std::pair<const char*, const char*> Keys[] = {
        {ResultParser::ParseError, "strFailedToParse"},
        {ResultParser::ConnectionClosedError, "strConnectionClosed"},
        {TranslationOutcome::NotStartedText, "strNotStarted"}};
    for (const auto& [english, key] : Keys)
        if (text == QLatin1String(english))
            return UserText::Get(key);
    // A text that is not in the table is shown as it stands.
    return text;
}

} // namespace

TranslationOutcome TranslationFailed(const char* fixedText, const QString& cause) {
    return TranslationOutcome::Of(TranslationOutcome::Result::Failed, QString::fromLatin1(fixedText), cause);
}

TranslationOutcome ExchangeFailed(const HttpError& error) {
    // A cancel is told apart first and carries neither text nor cause; otherwise it would end as a
    // parse failure below.
    if (error.kind() == HttpError::Kind::Cancelled)
        return TranslationOutcome::Of(TranslationOutcome::Result::Cancelled);
    // Kinds other than Closed share the parse failure's fixed line, a 429 status too; the cause
    // and tooManyRequests tell them apart.
    const bool closed = error.kind() == HttpError::Kind::Closed;
    TranslationOutcome outcome = TranslationFailed(
        closed ? ResultParser::ConnectionClosedError : ResultParser::ParseError, FailureCause(error));
    outcome.tooManyRequests = IsTooManyRequests(error);
    return outcome;
}

bool IsTooManyRequests(const HttpError& error) {
    return error.kind() == HttpError::Kind::Status && error.status() == 429;
}

QString TranslationOutcome::ShownText() const {
    switch (result) {
    case Result::Translated:
        return text;
    case Result::Cancelled:
        return UserText::Get("strCancelled");
    default:
        return FixedText(text) + QLatin1Char('\n') + cause;
    }
}

namespace {

TranslationOutcome translate(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                             const QString& targetCode, CancelFlag* cancel, const QUrl& service) {
    // A mistyped scheme would otherwise go out as plain HTTP.
    if (!ServiceRequest::IsServiceAddress(service))
        return TranslationFailed(ResultParser::ParseError,
                                 UserText::Get("strNoServiceAddress").arg(service.toString()));
    PrepareRequest(http);
    // The answer is read as it arrives, so that its body and its text are never held together.
    AnswerReader answer;
    SendTranslationRequest(http, sourceText, sourceCode, targetCode, service, answer, cancel);
    const QString where = http.Destination(service);
    // Asked before Finish, so that this answer ends with the connection-closed line whatever
    // Finish would make of it.
    if (answer.IsConnectionClosedAnswer())
        return TranslationFailed(
            ResultParser::ConnectionClosedError,
            UserText::Get("strAnswerSays").arg(where, QLatin1String(ResultParser::ConnectionClosedAnswer)));
    QString text;
    if (!answer.Finish(text))
        return TranslationFailed(ResultParser::ParseError, NoTranslationCause(where));
    return TranslationOutcome::Of(TranslationOutcome::Result::Translated, UnescapeSequences(std::move(text)));
}

} // namespace

TranslationOutcome Translate(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                             const QString& targetCode, CancelFlag* cancel, const QUrl& service) {
    try {
        return translate(http, sourceText, sourceCode, targetCode, cancel, service);
    } catch (const HttpError& error) {
        return ExchangeFailed(error);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one, which would report it with the exception's own text.
        return OutOfMemory();
    } catch (const std::exception& error) {
        return TranslationFailed(ResultParser::ParseError,
                                 UserText::Get("strTranslationError")
                                     .arg(QString::fromLocal8Bit(error.what()), http.Destination(service)));
    }
}

TranslationOutcome OutOfMemory() {
    return TranslationFailed(ResultParser::ParseError, UserText::Get("strNotEnoughMemory"));
}

QString UnescapeSequences(QString text) {
    static const std::pair<QString, QString> sequences[] = {
        {QStringLiteral("\\u0026lt;"), QStringLiteral("<")},
        {QStringLiteral("\\u0026gt;"), QStringLiteral(">")},
        {QStringLiteral("\\u0026quot;"), QStringLiteral("\"")},
        {QStringLiteral("\\u0026amp;"), QStringLiteral("&")},
        {QStringLiteral("\\u003d"), QStringLiteral("=")},
        {QStringLiteral("\\u0026#39;"), QStringLiteral("'")},
    };
    // One pass over the text per sequence: the outcome is that of replacing match by match from
    // the start, since no replacement character can start a new match of the same sequence.
    for (const auto& [sequence, replacement] : sequences)
        text.replace(sequence, replacement, Qt::CaseInsensitive);
    return text;
}

QString TrimSourceText(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Code units from 0 to 32 count as blank, so tabs and line breaks go too, but a no-break space
    // (160) stays. In a text of blanks alone this loop runs up to last, the next one does nothing
    // and the result is empty.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}
