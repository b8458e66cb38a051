/*
 * Registers a custom shortcut in GNOME's settings by running the gsettings program. Add reads the
 * list of shortcut paths, writes the values of its own entry, and appends its path if the list
 * lacks it. ParseList and ListText turn that list from GVariant text into paths and back, and
 * Binding words the key. Each step blocks the caller until gsettings ends or its time is up, and
 * the first failure ends the work.
 */
#include "desktop/GnomeCustomShortcut.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

const QString Schema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString ListKey = QStringLiteral("custom-keybindings");
constexpr int WaitMs = 10000;

struct Run {
    bool ok = false;
    QString output; // standard output, or what went wrong
};

Run Gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // This is also false when gsettings could not be started; errorString() then holds the cause.
    if (!process.waitForFinished(WaitMs)) {
        process.kill();
        process.waitForFinished();
        return {false, process.errorString()};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {false, QString::fromUtf8(process.readAllStandardError()).trimmed()};
    return {true, QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// A GVariant string, single-quoted with its quotes and backslashes escaped.
QString Quoted(const QString& text) {
    QString escaped = text;
    // Backslashes go first: in the other order, those added before the quotes would be doubled
    // too. it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QString GnomeCustomShortcut::Binding(const QKeySequence& key) {
    if (key.isEmpty())
        return QString();
    // Only the first combination counts: Ctrl+K, Ctrl+C gives <Control>k.
    const QKeyCombination combination = key[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("<Control>");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("<Alt>");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("<Shift>");
    if (modifiers & Qt::MetaModifier)
        text += QStringLiteral("<Super>");
    const QString name = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    // A one-character name is lowered and a longer one kept: Ctrl+Alt+T gives <Control><Alt>t,
    // while F9 stays F9.
    return text + (name.size() == 1 ? name.toLower() : name);
}

std::optional<QStringList> GnomeCustomShortcut::ParseList(const QString& text) {
    QString rest = text.trimmed();
    // An empty list is printed with its type, as "@as []". It must parse to an empty list, since
    // nullopt makes Add give up.
    if (rest.startsWith(QStringLiteral("@as")))
        rest = rest.mid(3).trimmed();
    if (!rest.startsWith(QLatin1Char('[')) || !rest.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QStringList paths;
    qsizetype i = 1;
    const qsizetype end = rest.size() - 1;
    while (true) {
        // Commas are skipped only after a first path, so "[, 'a']" fails at the quote test below.
        while (i < end && (rest[i].isSpace() || (rest[i] == QLatin1Char(',') && !paths.isEmpty())))
            ++i;
        if (i >= end)
            return paths;
        const QChar quote = rest[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
            return std::nullopt;
        QString path;
        for (++i; i < end && rest[i] != quote; ++i) {
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the path.
            if (rest[i] == QLatin1Char('\\') && i + 1 < end)
                ++i;
            path += rest[i];
        }
        if (i >= end)
            return std::nullopt;
        ++i;
        paths << path;
    }
}

QString GnomeCustomShortcut::ListText(const QStringList& paths) {
    QStringList quoted;
    for (const QString& path : paths)
        quoted << Quoted(path);
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The entry's values first, the list last: GNOME never sees a shortcut without its command.
GnomeCustomShortcut::Outcome GnomeCustomShortcut::Add(const QKeySequence& key, const QString& name) {
    using Result = Outcome::Result;
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        return {Result::NoGnome, 0, {}};
    const Run list = Gsettings({QStringLiteral("get"), Schema, ListKey});
    if (!list.ok)
        return {Result::NoGnome, 0, list.output};
    const std::optional<QStringList> paths = ParseList(list.output);
    if (!paths)
        return {Result::Failed, 0, list.output};
    const QString ours = QString::fromLatin1(Path);
    const QString entry = Schema + QStringLiteral(".custom-keybinding:") + ours;
    // A failure here leaves the list untouched, though values set before it stay written.
    for (const auto& [valueKey, value] : {std::pair{QStringLiteral("name"), name},
                                          std::pair{QStringLiteral("command"), QString::fromLatin1(Command)},
                                          std::pair{QStringLiteral("binding"), Binding(key)}})
        if (const Run set = Gsettings({QStringLiteral("set"), entry, valueKey, Quoted(value)}); !set.ok)
            return {Result::Failed, 0, set.output};
    // A path already listed is not appended again, so repeated calls change the values of one
    // entry.
    const bool there = paths->contains(ours);
    // Counts the other shortcuts: three paths with ours among them give 2, without ours 3.
    const int kept = int(paths->size()) - (there ? 1 : 0);
    if (!there)
        if (const Run set =
                Gsettings({QStringLiteral("set"), Schema, ListKey, ListText(*paths + QStringList{ours})});
            !set.ok)
            return {Result::Failed, kept, set.output};
    return {there ? Result::Updated : Result::Added, kept, {}};
}
