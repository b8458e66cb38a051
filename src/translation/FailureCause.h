#pragma once

#include <QString>

class HttpError;

// The second line of a failed translation: what happened and where, in words a user can act on.
// It names hosts and ports only, never a user name, password, cookie or header value.
QString FailureCause(const HttpError& error);
// The answer arrived but holds no translation.
QString NoTranslationCause(const QString& where);
