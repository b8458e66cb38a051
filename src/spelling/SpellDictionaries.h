#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Where hunspell dictionaries are found and which Debian package brings each one. Only looks at
// files, so that the options page can say what is missing without loading the module.
namespace SpellDictionaries {

// hunspell's own variable DICPATH, when it is set, names the folders; else Debian's folder.
inline QStringList DefaultFolders() {
    const QStringList chosen = qEnvironmentVariable("DICPATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return chosen.isEmpty() ? QStringList{QStringLiteral("/usr/share/hunspell")} : chosen;
}

inline QString EnglishName(bool british) {
    return british ? QStringLiteral("en_GB") : QStringLiteral("en_US");
}

inline QString ArabicName() {
    return QStringLiteral("ar");
}

inline QString PackageOf(const QString& name) {
    if (name == QLatin1String("en_GB"))
        return QStringLiteral("hunspell-en-gb");
    if (name == QLatin1String("ar"))
        return QStringLiteral("hunspell-ar");
    return QStringLiteral("hunspell-en-us");
}

// The .aff file's path without its suffix; empty when no folder holds both files.
inline QString Find(const QStringList& folders, const QString& name) {
    for (const QString& folder : folders) {
        const QString base = QDir(folder).filePath(name);
        if (QFileInfo(base + QStringLiteral(".aff")).isFile() &&
            QFileInfo(base + QStringLiteral(".dic")).isFile())
            return base;
    }
    return QString();
}

} // namespace SpellDictionaries
