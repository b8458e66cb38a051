/*
 * Maps the settings file to the program's settings records and back, and sets a client's proxy
 * from them. Reads go key by key, with a rule at the call for missing or unreadable values where
 * one is needed. SaveOptions first does the work that can throw over the password or the service
 * key, then hands all entries over in one write. The object holds only the file name, so each load
 * goes to the Ini functions again. ApplyProxy uses no file: it checks the port text, then fills
 * the client.
 */
#include "settings/SettingsFile.h"

#include "core/AppException.h"
#include "core/DataProtection.h"
#include "core/IntegerText.h"
#include "core/ProfileFile.h"
#include "core/UserText.h"
#include "settings/IniAccess.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <algorithm>

namespace {

const QString General = QStringLiteral("General");
const QString Connection = QStringLiteral("Connection");
const QString Translator = QStringLiteral("Translator");
const QString Direction = QStringLiteral("Direction");
const QString AutoPaste = QStringLiteral("AutoPaste");
const QString AutoCopy = QStringLiteral("AutoCopy");
const QString DisplayLanguage = QStringLiteral("DisplayLanguage");
const QString Digits = QStringLiteral("Digits");
const QString DirectionFromText = QStringLiteral("DirectionFromText");
const QString NoProxy = QStringLiteral("NoProxy");
const QString Address = QStringLiteral("Address");
const QString Port = QStringLiteral("Port");
const QString UserName = QStringLiteral("UserName");
const QString Password = QStringLiteral("Password");
const QString Window = QStringLiteral("Window");
const QString Service = QStringLiteral("Service");
const QString WebAddress = QStringLiteral("WebAddress");
const QString Left = QStringLiteral("Left");
const QString Top = QStringLiteral("Top");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString Maximized = QStringLiteral("Maximized");
const QString TextSize = QStringLiteral("TextSize");
const QString Dictionary = QStringLiteral("Dictionary");
const QString Servers = QStringLiteral("Servers");
const QString Databases = QStringLiteral("Databases");
const QString Enabled = QStringLiteral("Enabled");
const QString History = QStringLiteral("History");
const QString Keep = QStringLiteral("Keep");
const QString Limit = QStringLiteral("Limit");
const QString RestorePanes = QStringLiteral("RestorePanes");
const QString HandedTexts = QStringLiteral("HandedTexts");
const QString Desktop = QStringLiteral("Desktop");
const QString KeepInTray = QStringLiteral("KeepInTray");
const QString StartInTray = QStringLiteral("StartInTray");
const QString SelectionToWindow = QStringLiteral("SelectionToWindow");

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A switch that is on unless it is the number 0: missing, empty or unreadable keeps it on.
bool SwitchOn(const QString& value) {
    return ProfileTextToInt(value).value_or(1) != 0;
}

// A TCP port number: HttpClient keeps 16 bits of it, so 83616 would become port 18080.
bool IsPort(qint32 number) {
    return number >= 1 && number <= 65535;
}

// The comma-separated parts of a value, trimmed; blank parts stay, as places to skip.
QStringList Parts(const QString& value) {
    // "a, ,b" gives "a", "" and "b". An empty value gives one empty part rather than an empty
    // list, so a caller has to look at the parts themselves and not at their count.
    QStringList parts = value.split(QLatin1Char(','));
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

} // namespace

SettingsFile::SettingsFile(QString fileName) : m_fileName(std::move(fileName)) {}

TParams SettingsFile::Load() const {
    TParams params;
    params.Translator = 0; // one engine only: the stored value is not consulted
    // SaveDirection writes this number through StoredDirection, so the two conversions have to
    // stay in step.
    params.Direction = DirectionFromStored(IniGetInteger(m_fileName, General, Direction));
    params.AutoPaste = IniGetBool(m_fileName, General, AutoPaste);
    params.AutoCopy = IniGetBool(m_fileName, General, AutoCopy);
    params.DisplayLanguage = IniGetString(m_fileName, General, DisplayLanguage);
    params.Digits = IniGetString(m_fileName, General, Digits);
    params.DirectionFromText = SwitchOn(IniGetString(m_fileName, General, DirectionFromText));
    // A first run, without the key, connects directly.
    const QString noProxy = IniGetString(m_fileName, Connection, NoProxy);
    // Any number but 0 also means a direct connection. "0" selects the proxy, and so does a text
    // without a number, because the fallback here is 0 and not 1 as in SwitchOn.
    params.NoProxy = noProxy.isEmpty() || ProfileTextToInt(noProxy).value_or(0) != 0;
    params.Address = IniGetString(m_fileName, Connection, Address);
    params.Port = IniGetString(m_fileName, Connection, Port);
    params.UserName = IniGetString(m_fileName, Connection, UserName);
    params.Password = LoadPassword().plain.value_or(QString());
    params.WebAddress = IniGetString(m_fileName, Service, WebAddress).trimmed();
    if (params.WebAddress.isEmpty())
        params.WebAddress = ServiceRequest::ServiceUrl().toString();
    // This assignment replaces the whole chain, so WebAddress has to be set after it.
    // ServiceSettings::Load does not fill that field; it takes the address worked out above,
    // fallback included.
    params.Services = ServiceSettings(m_fileName).Load();
    params.Services.WebAddress = QUrl(params.WebAddress);
    return params;
}

SettingsFile::LanguageChoice SettingsFile::LoadLanguage() const {
    return {IniGetString(m_fileName, General, DisplayLanguage), IniGetString(m_fileName, General, Digits)};
}

SettingsFile::StoredPassword SettingsFile::LoadPassword() const {
    const QString stored = IniGetString(m_fileName, Connection, Password);
    return {stored, DataProtection::Unprotect(stored)};
}

void SettingsFile::SaveOptions(const Options& options) const {
    // Both calls throw when a password or service key is too long to be stored, so they come
    // before the write and the file is then still as it was.
    const QString password = StoredForm(options.NewPassword);
    const QList<ProfileFile::Entry> services = ServiceSettings(m_fileName).Entries(options.Services);
    QList<ProfileFile::Entry> general{
        {General, Translator, QStringLiteral("0")},
        {General, AutoPaste, Flag(options.AutoPaste)},
        {General, AutoCopy, Flag(options.AutoCopy)},
        {General, DisplayLanguage, options.DisplayLanguage},
    };
    // An empty choice is written only when a value is stored, so that it replaces the old one.
    // With neither a choice nor a stored value, the key is not added to the file.
    if (!options.Digits.isEmpty() || !IniGetString(m_fileName, General, Digits).isEmpty())
        general.append({General, Digits, options.Digits});
    if (options.DirectionFromText)
        general.append({General, DirectionFromText, Flag(*options.DirectionFromText)});
    // All sections go out in one call, so a failure cannot leave some of the dialog's values new
    // and others old. A group that is not given adds an empty list, which keeps its keys out of
    // the write. The port goes in as typed, without a range check.
    IniPutStrings(
        m_fileName,
        general +
            QList<ProfileFile::Entry>{
                {Connection, NoProxy, Flag(options.NoProxy)},
                {Connection, Address, options.Address},
                {Connection, Port, options.Port},
                {Connection, UserName, options.UserName},
                {Connection, Password, password},
                {Service, WebAddress, options.WebAddress.trimmed()},
            } +
            services + DictionaryEntries(options.Dictionary) + SpeechSettings::Entries(options.Speech) +
            (options.Shortcuts ? options.Shortcuts->Entries() : QList<ProfileFile::Entry>()) +
            (options.Recognition ? RecognitionSettings::Entries(*options.Recognition)
                                 : QList<ProfileFile::Entry>{}) +
            DesktopEntries(options.Desktop) +
            (options.Writing ? WritingSettings::Entries(*options.Writing) : QList<ProfileFile::Entry>{}));
}

QList<ProfileFile::Entry> SettingsFile::DesktopEntries(const std::optional<DesktopOptions>& options) {
    if (!options)
        return {};
    // The first entry belongs to [History], not [Desktop]: LoadHistory reads it from there, and
    // SaveHistory does not write it.
    return {{History, HandedTexts, Flag(options->KeepHandedTexts)},
            {Desktop, KeepInTray, Flag(options->KeepInTray)},
            {Desktop, StartInTray, Flag(options->StartInTray)},
            {Desktop, SelectionToWindow, Flag(options->SelectionToWindow)}};
}

SettingsFile::DesktopOptions SettingsFile::LoadDesktop() const {
    // Stricter than SwitchOn: "2", an empty value and a text without a number all read as off.
    const auto on = [this](const QString& key) {
        return ProfileTextToInt(IniGetString(m_fileName, Desktop, key)).value_or(0) == 1;
    };
    // The values are matched to the fields of DesktopOptions by position. Swapping two of them
    // would still compile, as all four are bool.
    return {on(KeepInTray), on(StartInTray), on(SelectionToWindow), LoadHistory().KeepHandedTexts};
}

// A password whose protected form would be cut on reading is refused, a kept plain one too: the
// file keeps it as it is until a shorter one is typed.
QString SettingsFile::StoredForm(const std::optional<QString>& newPassword) const {
    const StoredPassword kept = newPassword ? StoredPassword{} : LoadPassword();
    // Whether the password could be opened is not looked at, so a protected one that this user
    // cannot open survives a save of the other options.
    if (!newPassword && DataProtection::IsProtected(kept.stored))
        return kept.stored;
    // A new password counts even when it is empty. A kept value that gets this far is a plain one,
    // so its stored text is the password itself.
    const QString plain = newPassword ? *newPassword : kept.stored;
    if (!PasswordFits(plain))
        throw AppException(UserText::Get("strUnableToWrite").arg(m_fileName),
                           newPassword ? QStringLiteral("the password is too long to be stored")
                                       : QStringLiteral("the stored password is too long to be stored "
                                                        "protected; please type a shorter one"));
    return DataProtection::Protect(plain);
}

void SettingsFile::SaveDirection(TranslationDirection direction) const {
    // A write of this one key: SaveOptions does not include Direction, so saving the dialog leaves
    // it as it is.
    IniPutInteger(m_fileName, General, Direction, StoredDirection(direction));
}

bool SettingsFile::PortOutOfRange(const QString& port) {
    // "0" and "70000" give true, "8080" gives false. "abc" gives false too, because it is no
    // number at all; ApplyProxy refuses that case with its own message.
    const std::optional<qint32> number = StrToInt(port);
    return number && !IsPort(*number);
}

SettingsFile::WindowPlace SettingsFile::LoadWindowPlace() const {
    WindowPlace place;
    place.Geometry =
        QRect(IniGetInteger(m_fileName, Window, Left), IniGetInteger(m_fileName, Window, Top),
              IniGetInteger(m_fileName, Window, Width), IniGetInteger(m_fileName, Window, Height));
    place.Maximized = IniGetBool(m_fileName, Window, Maximized);
    place.TextSize = IniGetInteger(m_fileName, Window, TextSize);
    return place;
}

void SettingsFile::SaveWindowPlace(const WindowPlace& place) const {
    // Width and height are stored rather than the right and bottom edges, because QRect::right()
    // is x + width - 1: x 100 and width 800 would give 899. LoadWindowPlace builds its QRect from
    // the same four values.
    const QRect& geometry = place.Geometry;
    IniPutStrings(m_fileName, {
                                  {Window, Left, QString::number(geometry.x())},
                                  {Window, Top, QString::number(geometry.y())},
                                  {Window, Width, QString::number(geometry.width())},
                                  {Window, Height, QString::number(geometry.height())},
                                  {Window, Maximized, Flag(place.Maximized)},
                                  {Window, TextSize, QString::number(place.TextSize)},
                              });
}

DictionaryConfig SettingsFile::LoadDictionary() const {
    DictionaryConfig config;
    const QString enabled = IniGetString(m_fileName, Dictionary, Enabled);
    config.enabled = ProfileTextToInt(enabled).value_or(1) != 0;
    QStringList servers = Parts(IniGetString(m_fileName, Dictionary, Servers));
    // Blank parts are dropped before the test, so a value such as " , " leaves an empty list and
    // the default servers stay.
    servers.removeAll(QString());
    if (!servers.isEmpty())
        config.servers = servers;
    // Blank parts are kept here because the position tells the direction: ",x" leaves
    // englishToArabic at its default and sets arabicToEnglish to "x". value(1) is empty when there
    // is no comma, so a single name is read without going out of range.
    const QStringList databases = Parts(IniGetString(m_fileName, Dictionary, Databases));
    if (!databases.value(0).isEmpty())
        config.englishToArabic = databases[0];
    if (!databases.value(1).isEmpty())
        config.arabicToEnglish = databases[1];
    return config;
}

ShortcutKeys SettingsFile::LoadShortcuts() const {
    return ShortcutKeys::Load(m_fileName);
}

// The names as they are read back: trimmed, the servers joined by commas in their order.
QList<ProfileFile::Entry> SettingsFile::DictionaryEntries(const DictionaryConfig& config) {
    QStringList servers;
    for (const QString& server : config.servers)
        servers << server.trimmed();
    // The comma is written even when a database name is blank, so that the second name keeps its
    // place for LoadDictionary.
    return {
        {Dictionary, Enabled, Flag(config.enabled)},
        {Dictionary, Servers, servers.join(QLatin1Char(','))},
        {Dictionary, Databases,
         config.englishToArabic.trimmed() + QLatin1Char(',') + config.arabicToEnglish.trimmed()},
    };
}

// A switch that is missing stays on: a new user keeps a history from the first translation.
SettingsFile::HistoryOptions SettingsFile::LoadHistory() const {
    HistoryOptions options;
    const auto flag = [this](const QString& key) {
        const QString value = IniGetString(m_fileName, History, key);
        return value.isEmpty() || ProfileTextToInt(value).value_or(1) != 0;
    };
    options.Keep = flag(Keep);
    options.RestorePanes = flag(RestorePanes);
    // The default is the reverse of the two switches above: off unless the number is 1.
    options.KeepHandedTexts =
        ProfileTextToInt(IniGetString(m_fileName, History, HandedTexts)).value_or(0) == 1;
    const std::optional<qint32> limit = ProfileTextToInt(IniGetString(m_fileName, History, Limit));
    // 0, -5 or no number leaves the default of 10000; 2500 is taken as it is; 2000000 is cut to
    // MaxLimit, 1000000.
    if (limit && *limit >= 1)
        options.Limit = std::min(*limit, HistoryOptions::MaxLimit);
    return options;
}

void SettingsFile::SaveHistory(const HistoryOptions& options) const {
    // KeepHandedTexts is left out although the record carries it; SaveOptions writes that key with
    // the desktop options.
    IniPutStrings(m_fileName, {
                                  {History, Keep, Flag(options.Keep)},
                                  {History, Limit, QString::number(options.Limit)},
                                  {History, RestorePanes, Flag(options.RestorePanes)},
                              });
}

bool SettingsFile::PasswordFits(const QString& plain) {
    return DataProtection::ProtectedLength(plain) <= ProfileFile::MaxValueLength;
}

void SettingsFile::ApplyProxy(const TParams& params, HttpClient& http) {
    // The port is not looked at when no proxy is used, so an empty or wrong port text does not
    // matter then.
    if (params.NoProxy) {
        http.ClearProxy();
        return;
    }
    const std::optional<qint32> port = StrToInt(params.Port);
    if (!port)
        throw AppException(QStringLiteral("'%1' is not a valid integer value").arg(params.Port));
    if (!IsPort(*port))
        throw AppException(QStringLiteral("'%1' is not a port number from 1 to 65535").arg(params.Port));
    // Both port checks throw before this first assignment, so the client never ends up with a new
    // server and an old port.
    http.Proxy.Server = params.Address;
    http.Proxy.Port = *port;
    http.Proxy.Username = params.UserName;
    http.Proxy.Password = params.Password;
}
