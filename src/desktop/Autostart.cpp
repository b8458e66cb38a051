#include "desktop/Autostart.h"

#include "core/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString EntryName = QStringLiteral("example.zarnovel.Zarnovel.desktop");

// One argument of an Exec line: in double quotes when it holds a reserved character, with ", `, $
// and \ escaped inside; % doubled, as a field code is written.
QString ExecArgument(const QString& argument) {
    static const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString Escaped = QStringLiteral("\"`$\\");
    bool quoted = false;
    QString text;
    for (const QChar c : argument) {
        quoted = quoted || Reserved.contains(c);
        if (Escaped.contains(c))
            text += QLatin1Char('\\');
        text += c;
    }
    if (quoted)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// A value of the entry: a backslash is itself escaped there.
QString EntryValue(const QString& value) {
    return QString(value).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray Existing(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// As the XDG autostart rules name it: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString Autostart::EntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + EntryName;
}

QByteArray Autostart::Entry(const QString& program) {
    const QString exec = ExecArgument(program) + QLatin1Char(' ') + QString::fromLatin1(TrayArgument);
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Zarnovel\n"
                             "Icon=zarnovel\n"
                             "Exec=") +
           EntryValue(exec).toUtf8() +
           QByteArrayLiteral("\n"
                             "X-GNOME-Autostart-enabled=true\n");
}

std::optional<QString> Autostart::Apply(bool on, const QString& program) {
    const QString path = EntryPath();
    if (!on) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return std::nullopt;
        return file.errorString();
    }
    if (program.contains(QLatin1Char('\n')))
        return QStringLiteral("the program's path holds a line break");
    const QByteArray entry = Entry(program);
    if (Existing(path) == entry)
        return std::nullopt;
    // Not QSaveFile: under a file size limit it commits the part that was written.
    if (const QString failure = FileWriting::MakeFolder(QFileInfo(path).path()); !failure.isEmpty())
        return failure;
    if (const QString failure = FileWriting::Replace(path, entry); !failure.isEmpty())
        return failure;
    return std::nullopt;
}

bool Autostart::IsOn() {
    return QFileInfo::exists(EntryPath());
}
