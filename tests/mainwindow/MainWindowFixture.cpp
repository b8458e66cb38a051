#include "MainWindowFixture.h"

#include "core/AppException.h"
#include "settings/IniAccess.h"
#include "settings/SettingsFile.h"
#include "support/ClosedPort.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

namespace {

const QString Service = QStringLiteral("Service");
const QString WebAddress = QStringLiteral("WebAddress");
const QString Dictionary = QStringLiteral("Dictionary");
const QString Servers = QStringLiteral("Servers");

// localhost, 127.0.0.0/8 and ::1.
bool IsLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == QStringLiteral("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    bool numbers = parts.size() == 4;
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        numbers = numbers && number && value >= 0 && value <= 255;
    }
    return numbers && parts[0] == QStringLiteral("127");
}

// Whether every name server in /etc/resolv.conf is on loopback: a stand-in resolver in a
// private mount namespace.
bool ResolverIsLoopback() {
    QFile file(QStringLiteral("/etc/resolv.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool any = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2 || words[0] != "nameserver")
            continue;
        any = true;
        if (!IsLoopback(QString::fromLatin1(words[1])))
            return false;
    }
    return any;
}

// A host on loopback, or a name of the reserved .test domain that a stand-in resolver answers:
// neither the look-up nor the connection leaves the machine.
bool StaysOnTheMachine(const QString& host) {
    return IsLoopback(host) ||
           (host.endsWith(QStringLiteral(".test"), Qt::CaseInsensitive) && ResolverIsLoopback());
}

// The address each service of the chain is reached at; a service without a usable address is
// not tried.
QList<std::pair<QString, QUrl>> ServiceAddresses(const ServiceChain& chain) {
    QList<std::pair<QString, QUrl>> addresses;
    for (ServiceChain::Service service : chain.Order) {
        std::optional<QUrl> address = chain.WebAddress;
        if (service == ServiceChain::Service::LibreTranslate)
            address = ServiceChain::Address(chain.LibreTranslateAddress);
        else if (service == ServiceChain::Service::Lingva)
            address = ServiceChain::Address(chain.LingvaAddress);
        if (address)
            addresses.append({ServiceChain::Title(service), *address});
    }
    return addresses;
}

QStringList Beyond(const TParams& params, const DictionaryConfig& dictionary) {
    QStringList beyond;
    const QString proxy = params.NoProxy ? QString() : params.Address.trimmed();
    if (!proxy.isEmpty() && !IsLoopback(proxy))
        beyond << QStringLiteral("the proxy %1").arg(proxy);
    if (proxy.isEmpty())
        for (const auto& [title, address] : ServiceAddresses(params.Services))
            if (!StaysOnTheMachine(address.host()))
                beyond << QStringLiteral("%1 at %2").arg(title, address.toString());
    for (const QString& server : dictionary.servers)
        if (!StaysOnTheMachine(QUrl(server).host()))
            beyond << QStringLiteral("the dictionary server %1").arg(server);
    return beyond;
}

// Ends the test program before the window can reach out.
void FailWhenBeyond(const QString& iniFileName, const TParams& params) {
    const QStringList beyond = Beyond(params, SettingsFile(iniFileName).LoadDictionary());
    if (!beyond.isEmpty())
        qFatal("The settings file %s sends %s beyond this machine: point it at a stand-in on loopback "
               "(tests/support) before the window is shown.",
               qPrintable(iniFileName), qPrintable(beyond.join(QStringLiteral(", "))));
}

// In one step, over a file of that name.
bool Rename(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QList<ProfileFile::Entry> MissingAddresses(const QString& iniFileName) {
    QList<ProfileFile::Entry> missing;
    if (IniGetString(iniFileName, Service, WebAddress).trimmed().isEmpty())
        missing.append({Service, WebAddress, StandInWebService().url().toString()});
    if (IniGetString(iniFileName, Dictionary, Servers).remove(QLatin1Char(',')).trimmed().isEmpty())
        missing.append({Dictionary, Servers, StandInDictionaryServer()});
    return missing;
}

// For the life of the object the settings file holds the test's settings and the stand-ins'
// addresses for the keys they lack. The test's own file waits beside it under another name and
// comes back whole (its bytes, its permissions, a link as a link); a file that was missing is
// missing again.
class PointedSettings {
public:
    explicit PointedSettings(const QString& iniFileName)
        : m_file(iniFileName), m_aside(iniFileName + QStringLiteral(".test-own")) {
        const QList<ProfileFile::Entry> missing = MissingAddresses(m_file);
        m_pointed = missing.isEmpty();
        if (m_pointed || !QFileInfo(m_file).dir().exists())
            return;
        const QFileInfo own(m_file);
        const bool exists = own.exists() || own.isSymLink();
        const QByteArray bytes = exists ? ReadFile(m_file) : QByteArray();
        if (bytes == "<missing>" || (exists && !Rename(m_file, m_aside)))
            return;
        m_moved = exists;
        m_created = true;
        try {
            if (WriteFile(m_file, bytes)) {
                IniPutStrings(m_file, missing);
                m_pointed = true;
            }
        } catch (const AppException&) {
        }
        if (!m_pointed)
            PutBack();
    }
    ~PointedSettings() { PutBack(); }
    PointedSettings(const PointedSettings&) = delete;
    PointedSettings& operator=(const PointedSettings&) = delete;

    bool pointed() const { return m_pointed; }

private:
    void PutBack() {
        if (!m_created)
            return;
        m_created = false;
        const bool back = m_moved ? Rename(m_aside, m_file) : QFile::remove(m_file) || !QFile::exists(m_file);
        if (!back)
            qFatal("the test's settings file %s could not be put back", qPrintable(m_file));
    }

    QString m_file;
    QString m_aside;
    bool m_pointed = false;
    bool m_moved = false;
    bool m_created = false;
};

// A window whose settings file could not hold the stand-ins' addresses (its folder is missing
// or cannot be written) has loaded the program's defaults: its web service goes to the stand-in
// instead. The dictionary's default, localhost, stays on the machine.
void PointShownWindowAtStandIns(TfrmMain& form) {
    if (!Params.NoProxy && !Params.Address.trimmed().isEmpty())
        return;
    Params.WebAddress = StandInWebService().url().toString();
    Params.Services.WebAddress = StandInWebService().url();
    form.ApplyProxy();
}

} // namespace

StandInService& StandInWebService() {
    static StandInService service;
    return service;
}

QString StandInDictionaryServer() {
    static const ClosedPort closed;
    return QStringLiteral("dict://127.0.0.1:%1").arg(closed.port());
}

QByteArray StandInSettings() {
    return "[Service]\nWebAddress=" + StandInWebService().url().toEncoded() +
           "\n[Dictionary]\nServers=" + StandInDictionaryServer().toUtf8() + "\n";
}

QStringList AddressesBeyondTheMachine(const QString& iniFileName) {
    const SettingsFile settings(iniFileName);
    return Beyond(settings.Load(), settings.LoadDictionary());
}

std::unique_ptr<TfrmMain> ShowMainWindowOverData(const QString& iniFileName) {
    std::unique_ptr<TfrmMain> form;
    {
        const PointedSettings settings(iniFileName);
        if (settings.pointed())
            FailWhenBeyond(iniFileName, SettingsFile(iniFileName).Load());
        form = std::make_unique<TfrmMain>(iniFileName);
        form->show();
        if (!settings.pointed()) {
            PointShownWindowAtStandIns(*form);
            FailWhenBeyond(iniFileName, Params);
        }
    }
    QCoreApplication::processEvents();
    // The saved panes are read once the first frame is painted.
    if (!QTest::qWaitFor([&form] { return form->HasReadPanes(); }, 10000))
        qWarning("the window did not read its saved panes within 10 s");
    return form;
}
