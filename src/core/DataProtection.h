#pragma once

#include <QString>

#include <optional>

// Per-user protection of a secret kept in a settings file (the proxy password): a random key in
// a file that only this user may read, in the user's data folder under the program's name
// (whatever the executable is called). The protected form is text that fits an INI value:
// "enc1:" followed by base64 of nonce and sealed bytes.
class DataProtection {
public:
    // Marks a protected value.
    static QString Prefix() { return QStringLiteral("enc1:"); }
    static bool IsProtected(const QString& stored) { return stored.startsWith(Prefix()); }

    // The protected form of `plain`; an empty text stays empty. Creates the key file when there
    // is none; throws AppException when it cannot be written, and when a key file exists that
    // cannot be read: that key is never replaced behind the user's back.
    static QString Protect(const QString& plain);
    // The length of the protected form of `plain`.
    static qsizetype ProtectedLength(const QString& plain);
    // The plain text of a stored value. A value without the prefix is a plain text stored by an
    // earlier version and comes back as it is; nothing comes back for a protected value that
    // this user cannot open (another user's key, a damaged value, a missing or damaged key).
    static std::optional<QString> Unprotect(const QString& stored);

    // Where the key lives.
    static QString KeyFilePath();
};
