/*
 * Reads and writes the translation service values of one settings section. Load turns the stored
 * texts into a ServiceChain, while Entries turns the dialog's options back into texts but writes
 * nothing itself: the caller puts the returned entries into its own write. The service key passes
 * through DataProtection both ways, opened by Load and protected by StoredKey.
 */
#include "settings/ServiceSettings.h"

#include "core/AppException.h"
#include "core/DataProtection.h"
#include "core/IntegerText.h"
#include "core/UserText.h"
#include "settings/IniAccess.h"

namespace {

const QString Section = QStringLiteral("Service");
const QString Order = QStringLiteral("Order");
const QString TryNext = QStringLiteral("TryNext");
const QString LibreTranslateAddress = QStringLiteral("LibreTranslateAddress");
const QString LibreTranslateKey = QStringLiteral("LibreTranslateKey");
const QString LingvaAddress = QStringLiteral("LingvaAddress");

} // namespace

ServiceSettings::ServiceSettings(QString fileName) : m_fileName(std::move(fileName)) {}

ServiceChain ServiceSettings::Load() const {
    ServiceChain chain;
    chain.Order = ServiceChain::OrderFromText(IniGetString(m_fileName, Section, Order));
    // Without the key the next service is tried.
    const QString tryNext = IniGetString(m_fileName, Section, TryNext);
    // A missing or empty value gives true; a stored 0, or a text without a number, gives false.
    chain.TryNext = tryNext.isEmpty() || ProfileTextToInt(tryNext).value_or(0) != 0;
    chain.LibreTranslateAddress = IniGetString(m_fileName, Section, LibreTranslateAddress);
    // A key that cannot be opened does not stop the load, the rest of the chain is still filled;
    // KeyUnreadable tells this case from an empty key.
    chain.LibreTranslateKey =
        DataProtection::Unprotect(IniGetString(m_fileName, Section, LibreTranslateKey)).value_or(QString());
    chain.LingvaAddress = IniGetString(m_fileName, Section, LingvaAddress);
    return chain;
}

bool ServiceSettings::KeyUnreadable() const {
    return !DataProtection::Unprotect(IniGetString(m_fileName, Section, LibreTranslateKey));
}

QList<ProfileFile::Entry> ServiceSettings::Entries(const Options& options) const {
    return {
        {Section, Order, ServiceChain::OrderText(options.Order)},
        {Section, TryNext, options.TryNext ? QStringLiteral("1") : QStringLiteral("0")},
        {Section, LibreTranslateAddress, options.LibreTranslateAddress.trimmed()},
        {Section, LibreTranslateKey, StoredKey(options.NewLibreTranslateKey)},
        {Section, LingvaAddress, options.LingvaAddress.trimmed()},
    };
}

// As the proxy password: a kept protected value goes back as it is, a kept plain one (typed into
// the file by hand) is protected now, and a protected form that would be cut on reading is refused.
QString ServiceSettings::StoredKey(const std::optional<QString>& newKey) const {
    const QString kept = newKey ? QString() : IniGetString(m_fileName, Section, LibreTranslateKey);
    // The kept text is not opened on this path, so a key that this user cannot open survives a
    // save of the other options.
    if (!newKey && DataProtection::IsProtected(kept))
        return kept;
    const QString plain = newKey ? *newKey : kept;
    // Tested before Protect, and the throw comes while the caller is still collecting its entries.
    if (DataProtection::ProtectedLength(plain) > ProfileFile::MaxValueLength)
        throw AppException(UserText::Get("strUnableToWrite").arg(m_fileName),
                           QStringLiteral("the LibreTranslate key is too long to be stored"));
    return DataProtection::Protect(plain);
}

bool ServiceSettings::AddressMalformed(const QString& address) {
    // Blank text is not malformed; any other text has to be accepted by ServiceChain::Address.
    return !address.trimmed().isEmpty() && !ServiceChain::Address(address);
}
