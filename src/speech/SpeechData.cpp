/*
 * Locates the engine's data folder and checks that four files in it exist as regular files,
 * without reading their contents.
 */
#include "speech/SpeechData.h"

#include <QDir>
#include <QFileInfo>

QString SpeechData::Folder() {
    const QString chosen = qEnvironmentVariable("ESPEAK_DATA_PATH");
    // An empty variable counts as unset.
    if (!chosen.isEmpty())
        return QDir(chosen).filePath(QStringLiteral("espeak-ng-data"));
    return QStringLiteral(ZN_ESPEAK_DATA);
}

bool SpeechData::Installed() {
    const QDir folder(Folder());
    for (const char* file : {"phontab", "phondata", "en_dict", "ar_dict"})
        if (!QFileInfo(folder.filePath(QString::fromLatin1(file))).isFile())
            return false;
    return true;
}
