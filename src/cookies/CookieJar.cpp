/*
 * Merges the cookies of one answer into the jar. The jar's cookies are copied to a list of slots
 * with a hash from identifier to slot, changed there, and put back in a single call at the end.
 */
#include "cookies/CookieJar.h"

#include <QDateTime>
#include <QHash>
#include <QNetworkCookie>
#include <QUrl>

#include <optional>
#include <vector>

namespace {

// What QNetworkCookie::hasSameIdentifier compares.
QByteArray identifier(const QNetworkCookie& cookie) {
    // The zero bytes keep the parts apart: without them name "ab" with domain "c" would equal name
    // "a" with domain "bc".
    return cookie.name() + '\0' + cookie.domain().toUtf8() + '\0' + cookie.path().toUtf8();
}

} // namespace

void CookieJar::TakeFromAnswer(const QList<QByteArray>& setCookieValues, const QUrl& url) {
    if (setCookieValues.isEmpty())
        return;
    // Replaced and deleted cookies leave a gap, closed at the end, so that each step is constant.
    std::vector<std::optional<QNetworkCookie>> cookies;
    QHash<QByteArray, std::size_t> index;
    for (const QNetworkCookie& cookie : allCookies()) {
        index.insert(identifier(cookie), cookies.size());
        cookies.emplace_back(cookie);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QByteArray& value : setCookieValues) {
        for (QNetworkCookie cookie : QNetworkCookie::parseCookies(value)) {
            // Must come before the key is made, as it fills in a missing domain and path from the
            // address.
            cookie.normalize(url);
            if (!validateCookie(cookie, url))
                continue;
            const QByteArray key = identifier(cookie);
            if (const auto old = index.constFind(key); old != index.constEnd()) {
                // Emptied, not erased, so the positions held in the index stay right. With slots
                // A, B and a new A, the result is gap, B, A.
                cookies[*old].reset();
                index.erase(old);
            }
            if (cookie.isSessionCookie() || cookie.expirationDate() >= now) {
                index.insert(key, cookies.size());
                cookies.emplace_back(std::move(cookie));
            }
        }
    }
    QList<QNetworkCookie> kept;
    kept.reserve(index.size());
    for (std::optional<QNetworkCookie>& cookie : cookies)
        if (cookie)
            kept.append(std::move(*cookie));
    setAllCookies(kept);
}
