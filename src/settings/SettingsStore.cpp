/*
 * Fills a TParams from the settings file and hands the proxy in such a record to an HttpClient.
 * ReadSettings and ApplyProxySettings meet only in the record: the second never reads the file.
 * ProtectPassword gives the form in which a password is stored, and ReadSettings opens that form
 * again through DataProtection.
 */
#include "settings/SettingsStore.h"

#include "platform/AppException.h"
#include "platform/DataProtection.h"
#include "platform/IntegerText.h"
#include "settings/IniAccess.h"
#include "translation/HttpClient.h"

TParams ReadSettings(const QString& iniFileName) {
    const QString general = QStringLiteral("General");
    const QString connection = QStringLiteral("Connection");
    TParams params;
    params.Translator = 0; // one engine only: the stored value is not consulted
    params.Direction = IniGetInteger(iniFileName, general, QStringLiteral("Direction"));
    params.AutoPaste = IniGetBool(iniFileName, general, QStringLiteral("AutoPaste"));
    params.AutoCopy = IniGetBool(iniFileName, general, QStringLiteral("AutoCopy"));
    params.DisplayLanguage = IniGetString(iniFileName, general, QStringLiteral("DisplayLanguage"));
    // This gives false both for a stored 0 and for a missing key, so the text is read once more
    // below to tell the two apart.
    params.NoProxy = IniGetBool(iniFileName, connection, QStringLiteral("NoProxy"));
    // A first run, without the key, connects directly.
    if (IniGetString(iniFileName, connection, QStringLiteral("NoProxy")).isEmpty())
        params.NoProxy = true;
    params.Address = IniGetString(iniFileName, connection, QStringLiteral("Address"));
    // The port stays a text here and becomes a number only in ApplyProxySettings, so a malformed
    // one does not stop the other settings from loading.
    params.Port = IniGetString(iniFileName, connection, QStringLiteral("Port"));
    params.UserName = IniGetString(iniFileName, connection, QStringLiteral("UserName"));
    params.Password =
        DataProtection::Unprotect(IniGetString(iniFileName, connection, QStringLiteral("Password")));
    return params;
}

void ApplyProxySettings(const TParams& params, HttpClient& http) {
    // This comes before the port is parsed, so a direct connection works with an empty port text.
    if (params.NoProxy) {
        http.ClearProxy();
        return;
    }
    const std::optional<qint32> port = StrToInt(params.Port);
    if (!port)
        throw AppException(QStringLiteral("'%1' is not a valid integer value").arg(params.Port));
    http.Proxy.Server = params.Address;
    http.Proxy.Port = *port;
    http.Proxy.Username = params.UserName;
    http.Proxy.Password = params.Password;
}

QString ProtectPassword(const QString& plain) {
    return DataProtection::Protect(plain);
}
