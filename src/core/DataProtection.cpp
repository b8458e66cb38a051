/*
 * Seals passwords with libsodium's secret box and opens them again, using one key kept in a file.
 * A sealed value is the prefix followed by the base64 of nonce, authentication tag and ciphertext.
 * Protect makes the key when there is none and throws AppException when it cannot work; Unprotect
 * makes no new key and answers with nullopt instead.
 */
#include "core/DataProtection.h"

#include "core/AppException.h"
#include "core/FileWriting.h"
#include "core/ProductProfile.h"
#include "core/UserText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

#include <array>

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The destructor also runs when an exception leaves Protect, and sodium_memzero is not optimised
// away as a plain memset may be.
struct WipedKey {
    Key bytes{};
    ~WipedKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

void InitSodium() {
    // Runs once per process, and a failure is remembered, so each later call throws too.
    // sodium_init gives 1 when the library was already initialised, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppException(UserText::Get("strNoProtection"));
}

// Missing and Unreadable must stay apart: a new key may be made for the first, but replacing a key
// that merely cannot be read would lock the passwords sealed with it.
enum class KeyState { Loaded, Missing, Unreadable };

// Earlier versions kept the key in a folder named after the executable. A copy of such a key is
// taken over, so that passwords stored with it stay readable after an update.
void AdoptEarlierKey() {
    const QString earlier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QLatin1Char('/') + QCoreApplication::applicationName() +
                            QStringLiteral("/password.key");
    const QString path = DataProtection::KeyFilePath();
    // A key already at the present path wins and is not overwritten. The two paths are equal when
    // the executable bears the product's title.
    if (earlier == path || QFile::exists(path) || !QFile::exists(earlier))
        return;
    if (QDir().mkpath(QFileInfo(path).absolutePath()))
        QFile::copy(earlier, path);
}

KeyState LoadKey(Key& key) {
    AdoptEarlierKey();
    QFile file(DataProtection::KeyFilePath());
    if (!file.exists())
        return KeyState::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return KeyState::Unreadable;
    // One byte more than the key is asked for, so that a file that is too long is noticed: with a
    // 32-byte key, both 31 and 33 bytes read count as unreadable.
    const QByteArray bytes = file.read(key.size() + 1);
    if (bytes.size() != qsizetype(key.size()))
        return KeyState::Unreadable;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return KeyState::Loaded;
}

void CreateKey(Key& key) {
    const QString path = DataProtection::KeyFilePath();
    const AppException failure(UserText::Get("strUnableToWrite").arg(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw failure;
    crypto_secretbox_keygen(key.data());
    // Written whole or not at all: a key cut short would lock every password sealed with it.
    QByteArray bytes(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
    const QString reason = FileWriting::ReplacePrivate(path, bytes);
    // Wiped before the result is looked at, so the copy is cleared on the failure path as well.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (!reason.isEmpty())
        throw failure;
}

} // namespace

QString DataProtection::KeyFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           QLatin1String(ProductProfile::ProductTitle) + QStringLiteral("/password.key");
}

qsizetype DataProtection::ProtectedLength(const QString& plain) {
    if (plain.isEmpty())
        return 0;
    // Must follow the layout that Protect writes. Five ASCII characters give 24 + 16 + 5 = 45
    // bytes, thus 4 * (47 / 3) = 60 characters after the prefix; six give 46 bytes and, with
    // padding, 64.
    const qsizetype sealed = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.toUtf8().size();
    return Prefix().size() + 4 * ((sealed + 2) / 3);
}

QString DataProtection::Protect(const QString& plain) {
    if (plain.isEmpty())
        return {};
    InitSodium();
    WipedKey key;
    const KeyState state = LoadKey(key.bytes);
    if (state == KeyState::Unreadable)
        throw AppException(UserText::Get("strPasswordKeyUnreadable").arg(KeyFilePath()));
    // Throws if the key cannot be stored, so nothing is sealed with a key that would be lost.
    if (state == KeyState::Missing)
        CreateKey(key.bytes);
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call: reusing one under the same key would break the encryption. It
    // is no secret and is stored in front, where Unprotect finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), message.size(), nonce,
                          key.bytes.data());
    return Prefix() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> DataProtection::Unprotect(const QString& stored) {
    // Text not marked as protected comes back unchanged; nullopt means a protected value that
    // could not be opened.
    if (!IsProtected(stored))
        return stored;
    // Without this flag Qt would skip invalid characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Prefix().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    WipedKey key;
    // The length is tested first, so the message size below cannot be negative; exactly 40 bytes
    // leave an empty message. The key file is read last, for well-formed values only.
    if (!decoded || sealed.size() < overhead || sodium_init() < 0 || LoadKey(key.bytes) != KeyState::Loaded)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - overhead, '\0');
    // The tag is verified as part of opening, so altered data or another key gives nullopt, not
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes.data()) != 0)
        return std::nullopt;
    // A password may begin with U+FEFF; QString::fromUtf8 would take it for a byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder(message));
}
