#pragma once

#include "translation/ServiceRequest.h"
#include "translation/Translation.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class CancelFlag;
class HttpClient;

// The translation services the user set up, in the order they are tried. With TryNext, a
// service that refuses or fails (a refusal, a time-out, an answer that cannot be read) hands the
// text to the next one; a cancel ends the whole chain.
struct ServiceChain {
    enum class Service { Web, LibreTranslate, Lingva };

    QList<Service> Order{Service::Web};
    bool TryNext = true;
    QUrl WebAddress = ServiceRequest::ServiceUrl();
    QString LibreTranslateAddress; // as stored; checked when the service is tried
    QString LibreTranslateKey;
    QString LingvaAddress;

    // True while a service is left out of the order: the user could tick it.
    bool LeavesOneOut() const;

    // The name in the settings and on the command line: web, libretranslate, lingva.
    static QString Name(Service service);
    // Letter case and blanks around it do not count.
    static std::optional<Service> FromName(const QString& name);
    // Names separated by commas; unknown names and repeats are left out, and an order without a
    // known name is the web service alone.
    static QList<Service> OrderFromText(const QString& text);
    static QString OrderText(const QList<Service>& order);
    // How messages name the service.
    static QString Title(Service service);
    // The address of a service: http:// or https://, a host, and nothing after the path;
    // nothing for any other text.
    static std::optional<QUrl> Address(const QString& text);
};

// The text through the services of the chain. With one service tried the outcome is that
// service's; when more were tried and all failed, the cause holds one line per service, its
// title and its cause. The outcome names the service that gave it; one by a later service holds
// such a line for each service passed over.
TranslationOutcome TranslateThrough(HttpClient& http, const ServiceChain& chain, const QString& sourceText,
                                    const QString& sourceCode, const QString& targetCode,
                                    CancelFlag* cancel = nullptr);
