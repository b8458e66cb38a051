#pragma once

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
    // What the file holds for a key: the first line of it in the first section of that name.
    QString value(const QString& name, const QString& section, const QString& key) const {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        bool inSection = false;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1Char('['))) {
                if (inSection)
                    return QString();
                inSection =
                    trimmed.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            } else if (inSection && trimmed.startsWith(key + QLatin1Char('='))) {
                return trimmed.mid(key.size() + 1);
            }
        }
        return QString();
    }

    // A copy of English.ini under another name whose language calls itself `language`.
    void AddCopyOfEnglish(const QString& name, const QString& language) const {
        QFile english(path(QStringLiteral("English.ini")));
        QFile copy(path(name));
        if (!english.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        QString text = QString::fromUtf8(english.readAll());
        text.replace(QStringLiteral("\nName=English\n"),
                     QStringLiteral("\nName=") + language + QLatin1Char('\n'));
        copy.write(text.toUtf8());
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
