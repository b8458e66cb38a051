#include "translation/ServiceChain.h"

#include "core/UserText.h"
#include "translation/CancelFlag.h"
#include "translation/LibreTranslate.h"
#include "translation/Lingva.h"
#include "translation/ResultParser.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

using Service = ServiceChain::Service;

namespace {

// FromName finds only the services listed here, so a service missing from the list cannot be
// chosen by its name.
constexpr Service AllServices[] = {Service::Web, Service::LibreTranslate, Service::Lingva};

// A service without a usable address fails at once, saying what to do.
std::optional<QUrl> addressOf(const QString& stored, Service service, TranslationOutcome& failure) {
    const std::optional<QUrl> address = ServiceChain::Address(stored);
    if (!address) {
        const QString title = ServiceChain::Title(service);
        failure = TranslationFailed(ResultParser::ParseError,
                                    stored.trimmed().isEmpty()
                                        ? UserText::Get("strNoAddressSet").arg(title)
                                        : UserText::Get("strAddressNotWeb").arg(title, stored.trimmed()));
    }
    return address;
}

TranslationOutcome translateBy(Service service, HttpClient& http, const ServiceChain& chain,
                               const QString& text, const QString& from, const QString& to,
                               CancelFlag* cancel) {
    TranslationOutcome failure;
    switch (service) {
    case Service::LibreTranslate:
        if (const auto address = addressOf(chain.LibreTranslateAddress, service, failure))
            return LibreTranslate::Translate(http, *address, chain.LibreTranslateKey, text, from, to, cancel);
        return failure;
    case Service::Lingva:
        if (const auto address = addressOf(chain.LingvaAddress, service, failure))
            return Lingva::Translate(http, *address, text, from, to, cancel);
        return failure;
    default:
        // The web service's address is handed on as it is, without the check that the other two
        // get.
        return Translate(http, text, from, to, cancel, chain.WebAddress);
    }
}

} // namespace

bool ServiceChain::LeavesOneOut() const {
    return std::any_of(std::begin(AllServices), std::end(AllServices),
                       [this](Service service) { return !Order.contains(service); });
}

QString ServiceChain::Name(Service service) {
    switch (service) {
    case Service::LibreTranslate:
        return QStringLiteral("libretranslate");
    case Service::Lingva:
        return QStringLiteral("lingva");
    default:
        return QStringLiteral("web");
    }
}

std::optional<Service> ServiceChain::FromName(const QString& name) {
    for (const Service service : AllServices)
        if (name.trimmed().compare(Name(service), Qt::CaseInsensitive) == 0)
            return service;
    return std::nullopt;
}

// Unknown names and repeats are dropped, the first mention keeping its place: "lingva, foo,
// LINGVA, web" gives Lingva, then Web. The result is never empty, as Web stands in when no name is
// known.
QList<Service> ServiceChain::OrderFromText(const QString& text) {
    QList<Service> order;
    for (const QString& name : text.split(QLatin1Char(','))) {
        const std::optional<Service> service = FromName(name);
        if (service && !order.contains(*service))
            order.append(*service);
    }
    return order.isEmpty() ? QList<Service>{Service::Web} : order;
}

QString ServiceChain::OrderText(const QList<Service>& order) {
    QStringList names;
    for (const Service service : order)
        names << Name(service);
    return names.join(QLatin1Char(','));
}

QString ServiceChain::Title(Service service) {
    switch (service) {
    case Service::LibreTranslate:
        return QStringLiteral("LibreTranslate");
    case Service::Lingva:
        return QStringLiteral("Lingva");
    default:
        return UserText::Get("strWebService");
    }
}

std::optional<QUrl> ServiceChain::Address(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // Endpoint replaces only the path, so a query or fragment would stay on the address of each
    // request; such an address is refused, as is one with a user name or password. A host without
    // a scheme fails the test for http and https.
    if (!url.isValid() || !web || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

TranslationOutcome TranslateThrough(HttpClient& http, const ServiceChain& chain, const QString& sourceText,
                                    const QString& sourceCode, const QString& targetCode,
                                    CancelFlag* cancel) {
    const QList<Service> order = chain.Order.isEmpty() ? QList<Service>{Service::Web} : chain.Order;
    const qsizetype tried = chain.TryNext ? order.size() : 1;
    TranslationOutcome first;
    QStringList causes;
    for (qsizetype i = 0; i < tried; ++i) {
        if (cancel && cancel->IsCancelled()) {
            TranslationOutcome cancelled = TranslationOutcome::Of(TranslationOutcome::Result::Cancelled);
            cancelled.service = ServiceChain::Title(order[i]);
            cancelled.byLaterService = i > 0;
            return cancelled;
        }
        TranslationOutcome outcome =
            translateBy(order[i], http, chain, sourceText, sourceCode, targetCode, cancel);
        outcome.service = ServiceChain::Title(order[i]);
        outcome.byLaterService = i > 0;
        if (outcome.result != TranslationOutcome::Result::Failed || tried == 1) {
            outcome.passedOver = causes;
            return outcome;
        }
        if (i == 0)
            first = outcome;
        first.tooManyRequests = first.tooManyRequests || outcome.tooManyRequests;
        causes << outcome.service + QStringLiteral(": ") + outcome.cause;
    }
    first.cause = causes.join(QLatin1Char('\n'));
    first.service.clear();
    return first;
}
