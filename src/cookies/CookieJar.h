#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookieJar>

class QUrl;

// The client's cookies. What one answer sets is taken in one pass over its cookies and the jar,
// so that thousands of cookies cost time in proportion to their number. The rules stay those of
// QNetworkCookieJar: a cookie is normalised and validated against the address, replaces the one
// of the same name, domain and path (and moves to the end), and an expired one deletes it.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // The values of an answer's Set-Cookie lines, in the answer's order.
    void TakeFromAnswer(const QList<QByteArray>& setCookieValues, const QUrl& url);
};
