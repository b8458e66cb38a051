#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QDateTime;

class HttpError;

// The second line of a failed translation: what happened and where, in words a user can act on.
// It names hosts and ports only, never a user name, password, cookie or header value.
QString FailureCause(const HttpError& error);
// The answer arrived but holds no translation.
QString NoTranslationCause(const QString& where);
// The wait that a refusal's Retry-After asks for, in words ("2 minutes"); empty without one.
QString RequestedWait(const HttpError& error);
// A Retry-After value (a number of seconds or an HTTP date) as seconds from `now`, a date in the
// past as 0; nothing for any other text.
std::optional<qint64> RetryAfterSeconds(const QByteArray& value, const QDateTime& now);
