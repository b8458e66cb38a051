#pragma once

#include "core/ProfileFile.h"
#include "translation/ServiceChain.h"

#include <QList>
#include <QString>

#include <optional>

// Section [Service] of the settings file: the services in the user's order, whether the next one
// is tried, LibreTranslate's address and API key, Lingva's address. The key is kept like the
// proxy password: protected with the user's key on save, opened on load, never shown.
class ServiceSettings {
public:
    // What the options dialog saves; the key only when it was changed.
    struct Options {
        QList<ServiceChain::Service> Order{ServiceChain::Service::Web};
        bool TryNext = true;
        QString LibreTranslateAddress;
        std::optional<QString> NewLibreTranslateKey; // nothing: the stored value goes back unchanged
        QString LingvaAddress;
    };

    explicit ServiceSettings(QString fileName);

    // The chain as stored; an unknown service name is left out, a key that cannot be opened is
    // empty. The web service's address is not part of the section's own values.
    ServiceChain Load() const;
    // Whether the stored key cannot be opened with this user's key.
    bool KeyUnreadable() const;
    // The entries of one save, for the write that the settings file makes of all the dialog's
    // values. Throws AppException when the key's protected form would not fit, or cannot be made.
    QList<ProfileFile::Entry> Entries(const Options& options) const;

    // True when `address` is neither empty nor an address a service can have.
    static bool AddressMalformed(const QString& address);

private:
    QString StoredKey(const std::optional<QString>& newKey) const;

    QString m_fileName;
};
