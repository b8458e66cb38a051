/*
 * Turns a failed exchange into text for the user. FailureCause picks a sentence by the error's
 * kind and puts in the place where it happened, worded as a service or a proxy; a refusal also
 * quotes the status line and may gain a hint by status code. For status 429 the hint goes through
 * RequestedWait, which reads the Retry-After value as seconds and rounds it into seconds, minutes
 * or hours.
 */
#include "translation/FailureCause.h"

#include "core/UserText.h"
#include "translation/HttpClient.h"

#include <QDateTime>

#include <algorithm>

namespace {

// A status line is the server's text; a long one is cut short.
QString quoted(const QString& statusLine) {
    constexpr qsizetype Longest = 120;
    const QString line =
        statusLine.size() > Longest ? statusLine.left(Longest) + QStringLiteral("...") : statusLine;
    return QLatin1Char('"') + line + QLatin1Char('"');
}

// HttpClient::Destination words a proxy with the same text.
bool viaProxy(const QString& where) {
    // Compares only the text before the placeholder, since the host and port after it vary. That
    // text must not be empty, or each destination would pass for a proxy.
    const QString proxy = UserText::Get("strTheProxy");
    return where.startsWith(proxy.left(proxy.indexOf(QLatin1String("%1"))));
}

// "the service at host:port" or "the proxy host:port".
QString named(const QString& where) {
    return viaProxy(where) ? where : UserText::Get("strTheServiceAt").arg(where);
}

// The same, to start a sentence.
QString place(const QString& where) {
    QString sentenceStart = named(where);
    sentenceStart[0] = sentenceStart[0].toUpper();
    return sentenceStart;
}

// A second sentence, after the first one's end.
QString then(const char* key) {
    return QLatin1Char(' ') + UserText::Get(key);
}

// Gives no hint for other codes; the quoted status line then stands alone.
QString tunnelHint(int status) {
    return status == 401 || status == 407 ? then("strProxyCredentials") : QString();
}

// A wait in the largest unit that keeps it readable, rounded up: the service said "not before".
QString spokenWait(qint64 seconds) {
    const auto count = [](qint64 number, const char* one, const char* more) {
        return UserText::Get(number == 1 ? one : more).arg(number);
    };
    // Below two of a unit the smaller one is kept: 119 stays "119 seconds", while 120 becomes (120
    // + 59) / 60 = 2 minutes and 121 becomes 3.
    if (seconds < 120)
        return count(seconds, "strSecond", "strSeconds");
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return count(minutes, "strMinute", "strMinutes");
    // Rounds up a second time: 7200 seconds are 120 minutes, and (120 + 59) / 60 gives 2 hours;
    // 7201 seconds are 121 minutes and give 3.
    return count((minutes + 59) / 60, "strHour", "strHours");
}

QString tooManyRequestsHint(const QString& wait) {
    if (wait.isEmpty())
        return then("strTooManyRequests");
    return then("strTooManyRequestsWait").arg(wait);
}

QString statusHint(const HttpError& error, bool throughProxy) {
    switch (error.status()) {
    case 401:
        // tinyproxy answers wrong credentials with 401, not 407.
        return throughProxy ? then("strProxyCredentials") : QString();
    // Needs no look at the route, as 407 is by definition a proxy's demand for credentials.
    case 407:
        return then("strProxyCredentials");
    case 429:
        return tooManyRequestsHint(RequestedWait(error));
    case 403:
        return then("strForbidden");
    default:
        return QString();
    }
}

QString statusCause(const HttpError& error) {
    const QString& where = error.where();
    // With a proxy in between, the answer may come from the proxy or from the service behind it,
    // so the sentence says "through" and does not name the sender.
    const QString answer = viaProxy(where) ? UserText::Get("strAnswerThrough").arg(where)
                                           : UserText::Get("strAnswered").arg(place(where));
    return answer.arg(quoted(error.message())) + statusHint(error, viaProxy(where));
}

} // namespace

QString FailureCause(const HttpError& error) {
    const QString& where = error.where();
    switch (error.kind()) {
    case HttpError::Kind::Closed:
        return UserText::Get("strClosedWithoutAnswer").arg(place(where));
    case HttpError::Kind::Refused:
        return UserText::Get("strRefusedBy").arg(named(where));
    case HttpError::Kind::HostNotFound:
        return UserText::Get(viaProxy(where) ? "strHostNotFoundProxy" : "strHostNotFoundService")
            .arg(named(where));
    case HttpError::Kind::Reset:
        return UserText::Get("strResetBy").arg(named(where));
    case HttpError::Kind::ConnectTimedOut:
    case HttpError::Kind::ReadTimedOut:
    case HttpError::Kind::ExchangeTimedOut:
        // The message becomes part of a longer sentence, so its first letter is lowered.
        return UserText::Get("strTimedOut").arg(error.message().left(1).toLower() + error.message().mid(1));
    case HttpError::Kind::TooLarge:
        return UserText::Get("strAnswerTooLarge").arg(error.message());
    case HttpError::Kind::Status:
        return statusCause(error);
    case HttpError::Kind::TunnelRefused:
        return UserText::Get("strTunnelRefused").arg(place(where), quoted(error.message())) +
               tunnelHint(error.status());
    // The certificate is checked while TLS starts, before the request is written, which is why the
    // text can say that nothing was sent.
    case HttpError::Kind::Certificate:
        return error.message() + then("strNothingSent");
    default:
        return QStringLiteral("%1 (%2)").arg(error.message(), named(where));
    }
}

QString NoTranslationCause(const QString& where) {
    return UserText::Get("strNoTranslation").arg(named(where));
}

std::optional<qint64> RetryAfterSeconds(const QByteArray& value, const QDateTime& now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    // toLongLong also takes a sign, but Retry-After is plain digits. "+5" and "-5" go on to the
    // date reading, which finds no date in them.
    if (number && !text.startsWith('+') && !text.startsWith('-'))
        return seconds;
    // An HTTP date names its zone GMT, which the RFC 2822 reading knows as +0000.
    QString dateText = QString::fromLatin1(text);
    // Cuts the three letters and keeps the space before them: "07:28:00 GMT" becomes "07:28:00
    // +0000".
    if (dateText.endsWith(QLatin1String(" GMT")))
        dateText = dateText.chopped(3) + QStringLiteral("+0000");
    const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    // Zero for a date already past, which RequestedWait treats like no wait at all.
    return std::max<qint64>(0, now.secsTo(date));
}

QString RequestedWait(const HttpError& error) {
    const std::optional<qint64> wait = RetryAfterSeconds(error.retryAfter(), QDateTime::currentDateTimeUtc());
    // An empty result makes the 429 hint fall back to its wording without a time.
    return wait && *wait > 0 ? spokenWait(*wait) : QString();
}
