#pragma once

#include "settings/Params.h"

#include <QString>

class HttpClient;

// The settings record filled from the settings file, ten separate reads in a fixed order.
// Reading never creates the file. The password comes back plain (see DataProtection).
TParams ReadSettings(const QString& iniFileName);

// Hands the proxy of `params` to the client, or clears the client's proxy when NoProxy is set.
// A port text that is not an integer throws AppException("'<port>' is not a valid integer
// value") before the client is touched, so it keeps its previous proxy settings.
void ApplyProxySettings(const TParams& params, HttpClient& http);

// The form in which a password is written to "Connection" / "Password".
QString ProtectPassword(const QString& plain);
