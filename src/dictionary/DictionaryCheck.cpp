/*
 * Finds out whether the first non-empty server address of a configuration is usable.
 * CheckFirstServer settles what needs no connection; ask then connects, lists the databases and
 * compares them with the two configured names. A DictError becomes a result with a cause and does
 * not reach the caller as an exception.
 */
#include "dictionary/DictionaryCheck.h"

#include "core/UserText.h"
#include "dictionary/DictClient.h"

#include <QUrl>

using Result = DictionaryCheck::Result;

namespace {

DictionaryCheck ask(const QUrl& url, const DictionaryConfig& config, CancelFlag* cancel) {
    DictionaryCheck check;
    DictClient client(url.host(), url.port(DictClient::DefaultPort), config.limits);
    check.server = client.Destination();
    check.wanted = QStringList{config.englishToArabic, config.arabicToEnglish};
    try {
        client.Connect(cancel);
        QStringList offered;
        for (const DictDatabase& database : client.Databases())
            offered << database.name;
        check.greeting = client.Greeting();
        client.Quit();
        for (const QString& wanted : check.wanted)
            if (!offered.contains(wanted))
                check.missing << wanted;
        check.offered = offered;
        check.result = check.missing.isEmpty() ? Result::Ready : Result::MissingDatabase;
    } catch (const DictError& error) {
        check.result = error.kind() == DictError::Kind::Cancelled ? Result::Cancelled : Result::Failed;
        check.cause = error.message();
        // The install hint is added only when no server was there; other failures and a
        // cancellation keep the client's message alone.
        if (error.kind() == DictError::Kind::NoServer)
            check.cause += QLatin1Char(' ') + UserText::Get("strDictInstall");
    }
    return check;
}

} // namespace

DictionaryCheck CheckFirstServer(const DictionaryConfig& config, CancelFlag* cancel) {
    DictionaryCheck check;
    QStringList servers = config.servers;
    // A null QString equals an empty one, so both kinds go, while an entry of blanks stays and is
    // judged by IsDictionaryServer.
    servers.removeAll(QString());
    if (servers.isEmpty()) {
        check.result = Result::NoServerSet;
        return check;
    }
    if (!IsDictionaryServer(servers.first())) {
        check.result = Result::BadAddress;
        check.server = servers.first();
        return check;
    }
    return ask(QUrl(servers.first().trimmed()), config, cancel);
}
