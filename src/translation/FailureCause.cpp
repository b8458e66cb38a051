#include "translation/FailureCause.h"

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

bool viaProxy(const QString& where) {
    return where.startsWith(QLatin1String("the proxy "));
}

// "the service at host:port" or "the proxy host:port".
QString named(const QString& where) {
    return viaProxy(where) ? where : QStringLiteral("the service at ") + where;
}

// The same, to start a sentence.
QString place(const QString& where) {
    QString sentenceStart = named(where);
    sentenceStart[0] = sentenceStart[0].toUpper();
    return sentenceStart;
}

const QString ProxyCredentialsHint =
    QStringLiteral(" The proxy wants a user name and password: check them in Help > Options.");

QString tunnelHint(int status) {
    return status == 401 || status == 407 ? ProxyCredentialsHint : QString();
}

// A wait in the largest unit that keeps it readable, rounded up: the service said "not before".
QString spokenWait(qint64 seconds) {
    const auto count = [](qint64 number, const char* unit) {
        return QStringLiteral("%1 %2%3").arg(number).arg(QLatin1String(unit)).arg(number == 1 ? "" : "s");
    };
    if (seconds < 120)
        return count(seconds, "second");
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return count(minutes, "minute");
    return count((minutes + 59) / 60, "hour");
}

QString tooManyRequestsHint(const QString& wait) {
    if (wait.isEmpty())
        return QStringLiteral(" The service gets too many requests from this address: try again later.");
    return QStringLiteral(" The service gets too many requests from this address and asks to wait %1 "
                          "before the next one.")
        .arg(wait);
}

QString statusHint(const HttpError& error, bool throughProxy) {
    switch (error.status()) {
    case 401:
        // tinyproxy answers wrong credentials with 401, not 407.
        return throughProxy ? ProxyCredentialsHint : QString();
    case 407:
        return ProxyCredentialsHint;
    case 429:
        return tooManyRequestsHint(RequestedWait(error));
    case 403:
        return QStringLiteral(" The service refuses requests from this address or program.");
    default:
        return QString();
    }
}

QString statusCause(const HttpError& error) {
    const QString& where = error.where();
    const QString answer = viaProxy(where) ? QStringLiteral("The answer through %1 was %2.").arg(where)
                                           : QStringLiteral("%1 answered %2.").arg(place(where));
    return answer.arg(quoted(error.message())) + statusHint(error, viaProxy(where));
}

} // namespace

QString FailureCause(const HttpError& error) {
    const QString& where = error.where();
    switch (error.kind()) {
    case HttpError::Kind::Closed:
        return QStringLiteral("%1 closed the connection without an answer.").arg(place(where));
    case HttpError::Kind::Refused:
        return QStringLiteral("Connection refused by %1.").arg(named(where));
    case HttpError::Kind::HostNotFound:
        return QStringLiteral("Host not found: %1. Check the network connection and the %2 address in "
                              "Help > Options.")
            .arg(named(where), viaProxy(where) ? QStringLiteral("proxy") : QStringLiteral("service"));
    case HttpError::Kind::Reset:
        return QStringLiteral("Connection reset by %1.").arg(named(where));
    case HttpError::Kind::ConnectTimedOut:
    case HttpError::Kind::ReadTimedOut:
    case HttpError::Kind::ExchangeTimedOut:
        return QStringLiteral("Timed out: %1%2")
            .arg(error.message().left(1).toLower(), error.message().mid(1));
    case HttpError::Kind::TooLarge:
        return QStringLiteral("Answer too large: %1").arg(error.message());
    case HttpError::Kind::Status:
        return statusCause(error);
    case HttpError::Kind::TunnelRefused:
        return QStringLiteral("%1 refused the tunnel to the service: %2.")
                   .arg(place(where), quoted(error.message())) +
               tunnelHint(error.status());
    case HttpError::Kind::Certificate:
        return error.message() + QStringLiteral(" Nothing was sent.");
    default:
        return QStringLiteral("%1 (%2)").arg(error.message(), named(where));
    }
}

QString NoTranslationCause(const QString& where) {
    return QStringLiteral("The answer from %1 holds no translation.").arg(named(where));
}

std::optional<qint64> RetryAfterSeconds(const QByteArray& value, const QDateTime& now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number && !text.startsWith('+') && !text.startsWith('-'))
        return seconds;
    // An HTTP date names its zone GMT, which the RFC 2822 reading knows as +0000.
    QString dateText = QString::fromLatin1(text);
    if (dateText.endsWith(QLatin1String(" GMT")))
        dateText = dateText.chopped(3) + QStringLiteral("+0000");
    const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    return std::max<qint64>(0, now.secsTo(date));
}

QString RequestedWait(const HttpError& error) {
    const std::optional<qint64> wait = RetryAfterSeconds(error.retryAfter(), QDateTime::currentDateTimeUtc());
    return wait && *wait > 0 ? spokenWait(*wait) : QString();
}
