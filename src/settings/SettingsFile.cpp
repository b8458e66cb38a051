#include "settings/SettingsFile.h"

#include "core/AppException.h"
#include "core/DataProtection.h"
#include "core/IntegerText.h"
#include "core/ProductProfile.h"
#include "core/ProfileFile.h"
#include "settings/IniAccess.h"
#include "translation/HttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString General = QStringLiteral("General");
const QString Connection = QStringLiteral("Connection");
const QString Translator = QStringLiteral("Translator");
const QString Direction = QStringLiteral("Direction");
const QString AutoPaste = QStringLiteral("AutoPaste");
const QString AutoCopy = QStringLiteral("AutoCopy");
const QString DisplayLanguage = QStringLiteral("DisplayLanguage");
const QString NoProxy = QStringLiteral("NoProxy");
const QString Address = QStringLiteral("Address");
const QString Port = QStringLiteral("Port");
const QString UserName = QStringLiteral("UserName");
const QString Password = QStringLiteral("Password");
const QString Window = QStringLiteral("Window");
const QString Left = QStringLiteral("Left");
const QString Top = QStringLiteral("Top");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString Maximized = QStringLiteral("Maximized");
const QString TextSize = QStringLiteral("TextSize");

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing folder of the user's configuration is made; a failure shows in the write after it.
void MakeFolderOf(const QString& fileName) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
}

} // namespace

SettingsFile::SettingsFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString SettingsFile::DefaultPath(const QString& programFolder) {
    const QString name = QString::fromLatin1(ProductProfile::SettingsFileName);
    const QString beside = QDir(programFolder).filePath(name);
    if (QFileInfo::exists(beside) || ProfileFile::MayWrite(programFolder))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QString::fromLatin1(ProductProfile::ProductTitle) + QLatin1Char('/') + name;
}

TParams SettingsFile::Load() const {
    TParams params;
    params.Translator = 0; // one engine only: the stored value is not consulted
    params.Direction = DirectionFromStored(IniGetInteger(m_fileName, General, Direction));
    params.AutoPaste = IniGetBool(m_fileName, General, AutoPaste);
    params.AutoCopy = IniGetBool(m_fileName, General, AutoCopy);
    params.DisplayLanguage = IniGetString(m_fileName, General, DisplayLanguage);
    // A first run, without the key, connects directly.
    const QString noProxy = IniGetString(m_fileName, Connection, NoProxy);
    params.NoProxy = noProxy.isEmpty() || ProfileTextToInt(noProxy).value_or(0) != 0;
    params.Address = IniGetString(m_fileName, Connection, Address);
    params.Port = IniGetString(m_fileName, Connection, Port);
    params.UserName = IniGetString(m_fileName, Connection, UserName);
    params.Password = LoadPassword().plain.value_or(QString());
    return params;
}

SettingsFile::StoredPassword SettingsFile::LoadPassword() const {
    const QString stored = IniGetString(m_fileName, Connection, Password);
    return {stored, DataProtection::Unprotect(stored)};
}

void SettingsFile::SaveOptions(const Options& options) const {
    QString password;
    if (options.NewPassword) {
        password = DataProtection::Protect(*options.NewPassword);
    } else {
        const StoredPassword kept = LoadPassword();
        password =
            DataProtection::IsProtected(kept.stored) ? kept.stored : DataProtection::Protect(kept.stored);
    }
    ProfileFile(m_fileName)
        .WriteStrings({
            {General, Translator, QStringLiteral("0")},
            {General, AutoPaste, Flag(options.AutoPaste)},
            {General, AutoCopy, Flag(options.AutoCopy)},
            {General, DisplayLanguage, options.DisplayLanguage},
            {Connection, NoProxy, Flag(options.NoProxy)},
            {Connection, Address, options.Address},
            {Connection, Port, options.Port},
            {Connection, UserName, options.UserName},
            {Connection, Password, password},
        });
}

void SettingsFile::SaveDirection(TranslationDirection direction) const {
    MakeFolderOf(m_fileName);
    ProfileFile(m_fileName).WriteString(General, Direction, QString::number(StoredDirection(direction)));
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
    MakeFolderOf(m_fileName);
    const QRect& geometry = place.Geometry;
    ProfileFile(m_fileName)
        .WriteStrings({
            {Window, Left, QString::number(geometry.x())},
            {Window, Top, QString::number(geometry.y())},
            {Window, Width, QString::number(geometry.width())},
            {Window, Height, QString::number(geometry.height())},
            {Window, Maximized, Flag(place.Maximized)},
            {Window, TextSize, QString::number(place.TextSize)},
        });
}

bool SettingsFile::PasswordFits(const QString& plain) {
    return DataProtection::ProtectedLength(plain) <= ProfileFile::MaxValueLength;
}

void SettingsFile::ApplyProxy(const TParams& params, HttpClient& http) {
    if (params.NoProxy) {
        http.ClearProxy();
        return;
    }
    const std::optional<qint32> port = StrToInt(params.Port);
    if (!port)
        throw AppException(QStringLiteral("'%1' is not a valid integer value").arg(params.Port));
    http.Proxy.Server = params.Address;
    http.Proxy.Port = *port;
    http.Proxy.Username = params.UserName;
    http.Proxy.Password = params.Password;
}
