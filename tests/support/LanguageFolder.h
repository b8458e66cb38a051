#pragma once

#include "core/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// The language files where the program looks them up after its own folder: the user's data
// folder's zarnovel/ (call with UserFolders alive). The desktop's shared data folders point at an
// empty folder, so an installed copy of the program is never read. The Arabic file is the
// shipped one followed by a fixture of window captions: a caption the shipped file has wins.
class LanguageFolder {
public:
    LanguageFolder()
        : m_folder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/zarnovel/")) {
        qputenv("XDG_DATA_DIRS", m_shared.path().toLocal8Bit());
        QDir().mkpath(m_folder);
        Copy(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/English.ini"), QStringLiteral("English.ini"));
        Copy(QStringLiteral(ZN_FIXTURES_DIR "/../../resources/Arabic.ini"), QStringLiteral("Arabic.ini"));
        Append(QStringLiteral(ZN_FIXTURES_DIR "/languages/Arabic-windows.ini"), QStringLiteral("Arabic.ini"));
    }

    QString path(const QString& name) const { return m_folder + name; }
    // What the file holds for a key, as the components read it.
    QString value(const QString& name, const QString& section, const QString& key) const {
        return ProfileFile(path(name)).ReadString(section, key);
    }

    // A copy of English.ini under another name whose language calls itself `language`.
    void AddCopyOfEnglish(const QString& name, const QString& language) const {
        QFile::copy(path(QStringLiteral("English.ini")), path(name));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        ProfileFile(path(name)).WriteString(QStringLiteral("Language"), QStringLiteral("Name"), language);
    }

private:
    void Copy(const QString& from, const QString& name) const {
        QFile::remove(path(name));
        QFile::copy(from, path(name));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    void Append(const QString& from, const QString& name) const {
        QFile source(from);
        QFile target(path(name));
        if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::Append))
            target.write(source.readAll());
    }

    QTemporaryDir m_shared;
    QString m_folder;
};
