/*
 * Offers the cookie jar behind the CookieStore interface. Each store made here owns a jar of its
 * own, so cookies are not shared between stores.
 */
#include "cookies/CookieStoreModule.h"

#include "cookies/CookieJar.h"

#include <QNetworkCookie>
#include <QStringList>

namespace {

class JarStore : public CookieStore {
public:
    void TakeFromAnswer(const QList<QByteArray>& setCookieValues, const QUrl& url) override {
        m_jar.TakeFromAnswer(setCookieValues, url);
    }
    // Two matching cookies give "a=1; b=2"; none gives an empty line.
    QByteArray CookieLine(const QUrl& url) const override {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : m_jar.cookiesForUrl(url))
            pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        return pairs.join("; ");
    }

private:
    CookieJar m_jar;
};

} // namespace

std::unique_ptr<CookieStore> CookieStoreModule::NewStore() {
    return std::make_unique<JarStore>();
}
