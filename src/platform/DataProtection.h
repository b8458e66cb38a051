#pragma once

#include <QString>

// Per-user protection of a secret kept in a settings file (the proxy password): a random key in
// a file that only this user may read, in the user's data folder. The protected form is text
// that fits an INI value: "enc1:" followed by base64 of nonce and sealed bytes.
class DataProtection {
public:
    // Marks a protected value.
    static QString Prefix() { return QStringLiteral("enc1:"); }

    // The protected form of `plain`; an empty text stays empty. Creates the key file on first
    // use; throws AppException when the key file cannot be written.
    static QString Protect(const QString& plain);
    // The plain text of a stored value. A value without the prefix is a plain text stored by an
    // earlier version and comes back as it is; a protected value that this user cannot open
    // (another user's key, a damaged value, no key file) gives an empty text.
    static QString Unprotect(const QString& stored);

    // Where the key lives.
    static QString KeyFilePath();
};
