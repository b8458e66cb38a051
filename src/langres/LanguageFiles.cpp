/*
 * Lists the language files at hand and picks the one to use. AvailableIn scans the folders in
 * order and keeps the first usable file for each id; PathFor then searches that list for the
 * stored choice, the desktop's language and English in turn. Nothing is cached, so each call reads
 * the folders again.
 */
#include "langres/LanguageFiles.h"

#include "langres/LangFileLookup.h"
#include "platform/Application.h"
#include "platform/InterfaceLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {
const QString English = QStringLiteral("English");
const QString Arabic = QStringLiteral("Arabic");
const QString Suffix = QStringLiteral(".ini");

// The first of the locale variables that is set wins, as in the C library (LANGUAGE may list
// several languages; the first one counts).
QString DesktopLocale() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // Keeps the part before the first colon: "ar_EG:en" gives "ar_EG".
        if (!value.isEmpty())
            return value.section(QLatin1Char(':'), 0, 0);
    }
    return QString();
}

const LanguageFiles::Entry* Find(const QList<LanguageFiles::Entry>& entries, const QString& wanted) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&wanted](const LanguageFiles::Entry& entry) {
            // An id matches in any letter case, a language's own name only exactly.
            return entry.id.compare(wanted, Qt::CaseInsensitive) == 0 || entry.name == wanted;
        });
    // The pointer leads into the caller's list, which must outlive it and stay unchanged.
    return found == entries.end() ? nullptr : &*found;
}
} // namespace

QList<LanguageFiles::Entry> LanguageFiles::Available() {
    return AvailableIn(Application::ExeFolder(), LangFileLookup::DataFolders());
}

QList<LanguageFiles::Entry> LanguageFiles::AvailableIn(const QString& programFolder,
                                                       const QStringList& dataFolders) {
    QList<Entry> entries;
    QSet<QString> seen;
    // The program folder goes first, so its files win over the data folders.
    for (const QString& folder : QStringList{programFolder} + dataFolders) {
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + Suffix},
                                                               QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files) {
            const QString id = file.completeBaseName();
            if (seen.contains(id.toLower()))
                continue;
            const InterfaceLanguage::Description language = InterfaceLanguage::Read(file.filePath());
            // A file without a language name is skipped before its id is marked as seen, so a file
            // of the same id in a later folder can still be listed.
            if (language.name.isEmpty())
                continue;
            seen.insert(id.toLower());
            entries.append({id, language.name, file.filePath()});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.id.compare(b.id, Qt::CaseInsensitive) < 0; });
    return entries;
}

QString LanguageFiles::DesktopLanguage() {
    return DesktopLocale().startsWith(QLatin1String("ar")) ? Arabic : English;
}

QString LanguageFiles::PathFor(const QString& displayLanguage) {
    const QList<Entry> entries = Available();
    // An empty choice is passed over, not searched for.
    for (const QString& wanted : {displayLanguage, DesktopLanguage(), English})
        if (const Entry* entry = wanted.isEmpty() ? nullptr : Find(entries, wanted))
            return entry->path;
    // Reached when not even English is listed; Find still gives a path then.
    return LangFileLookup::Find(English + Suffix);
}
