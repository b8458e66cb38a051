/*
 * Finds a language file by trying the program folder first and then the data folders in order, the
 * first existing file winning. Folder and name are simply joined, so the folders passed in must
 * end in a slash.
 */
#include "langres/LangFileLookup.h"

#include "platform/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString DataSubfolder = QStringLiteral("zarnovel/");
}

QString LangFileLookup::Find(const QString& name) {
    return FindIn(name, Application::ExeFolder(), DataFolders());
}

QString LangFileLookup::FindIn(const QString& name, const QString& programFolder,
                               const QStringList& dataFolders) {
    const QString beside = programFolder + name;
    // An empty name or one with a slash is not searched for; it is returned joined to the program
    // folder, whether or not it exists.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || QFileInfo(beside).isFile())
        return beside;
    for (const QString& folder : dataFolders)
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return beside;
}

// The program lies in <prefix>/bin; its data in <prefix>/share/zarnovel.
QStringList LangFileLookup::DataFolders() {
    // cleanPath drops the trailing slash, so one is added back: /usr/bin/ leads to
    // /usr/share/zarnovel/.
    QStringList folders{QDir::cleanPath(Application::ExeFolder() + QStringLiteral("../share/")) +
                        QLatin1Char('/') + DataSubfolder};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QLatin1Char('/') + DataSubfolder);
    // The first of two equal folders stays, so the install prefix keeps its place at the front.
    folders.removeDuplicates();
    return folders;
}
