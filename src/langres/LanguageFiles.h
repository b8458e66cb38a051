#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The interface languages at hand: every language file in the folders where English.ini is
// looked up (see LangFileLookup) that gives its language's own name ([Language] Name). A user
// who copies English.ini to Français.ini and translates it adds a language.
namespace LanguageFiles {

struct Entry {
    QString id;   // the file's name without ".ini": what the settings store
    QString name; // the language's own name, as the list shows it
    QString path;
};

// By file name; a file beside the program hides one of the same name further down.
QList<Entry> Available();
QList<Entry> AvailableIn(const QString& programFolder, const QStringList& dataFolders);

// The desktop's language, as the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set
// tells it: "Arabic" for one beginning with "ar", else "English".
QString DesktopLanguage();

// The file of the stored choice (an id or a language's own name); with none stored, or one no
// longer at hand, the desktop's language, and English when that is missing too.
QString PathFor(const QString& displayLanguage);

} // namespace LanguageFiles
