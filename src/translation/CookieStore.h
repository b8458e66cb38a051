#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QtPlugin>

#include <memory>

// The cookies that answers set, kept for the client's later requests. They are read by Qt
// Network, which the cookies' module (cookies.so) brings: the client loads it when an answer
// first sets a cookie, so that an exchange without one loads no Qt Network.
class CookieStore {
public:
    virtual ~CookieStore() = default;
    // The values of an answer's Set-Cookie lines, in the answer's order, from `url`.
    virtual void TakeFromAnswer(const QList<QByteArray>& setCookieValues, const QUrl& url) = 0;
    // The value of the Cookie line of a request to `url`; empty when no cookie applies.
    virtual QByteArray CookieLine(const QUrl& url) const = 0;
};

// The module's object: each client gets a store of its own.
class CookieStoreMaker {
public:
    virtual ~CookieStoreMaker() = default;
    virtual std::unique_ptr<CookieStore> NewStore() = 0;
};

#define CookieStoreMaker_iid "example.zarnovel.CookieStoreMaker/1"
Q_DECLARE_INTERFACE(CookieStoreMaker, CookieStoreMaker_iid)
