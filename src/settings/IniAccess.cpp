/*
 * Reads and writes single settings values through a ProfileFile made for each call. The typed
 * readers build on IniGetString, and the single-value writers all end in IniPutStrings, which
 * makes a missing folder before it writes.
 */
#include "settings/IniAccess.h"

#include "core/AppException.h"
#include "core/FileWriting.h"
#include "core/IntegerText.h"
#include "core/ProfileFile.h"
#include "core/UserText.h"

#include <QFileInfo>

bool IniGetBool(const QString& fileName, const QString& section, const QString& key) {
    // Any number but 0 is true, so 2 reads as true; text that gives no number counts as 0 and is
    // false.
    return IniGetInteger(fileName, section, key) != 0;
}

qint32 IniGetInteger(const QString& fileName, const QString& section, const QString& key) {
    return ProfileTextToInt(IniGetString(fileName, section, key)).value_or(0);
}

QString IniGetString(const QString& fileName, const QString& section, const QString& key) {
    return ProfileFile(fileName).ReadString(section, key);
}

void IniPutBool(const QString& fileName, const QString& section, const QString& key, bool value) {
    IniPutString(fileName, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniPutInteger(const QString& fileName, const QString& section, const QString& key, qint32 value) {
    IniPutString(fileName, section, key, QString::number(value));
}

void IniPutString(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    IniPutStrings(fileName, {{section, key, value}});
}

// The folder is made only where its nearest existing folder may be written (see
// ProfileFile::MayWrite); elsewhere the write says that the folder cannot be written.
void IniPutStrings(const QString& fileName, const QList<ProfileFile::Entry>& entries) {
    const QString folder = QFileInfo(fileName).absolutePath();
    QFileInfo nearest(folder);
    // Climbs to the closest existing ancestor: for /a/b/c with only /a present it tries /a/b/c,
    // then /a/b, and stops at /a. The root ends the climb in any case.
    while (!nearest.exists() && !nearest.isRoot())
        nearest = QFileInfo(nearest.absolutePath());
    // A nearest path that differs from the folder means the folder is missing.
    if (nearest.filePath() != folder && nearest.isDir() && ProfileFile::MayWrite(nearest.filePath()))
        if (const QString reason = FileWriting::MakeFolder(folder); !reason.isEmpty())
            throw AppException(UserText::Get("strUnableToWrite").arg(fileName), reason);
    ProfileFile(fileName).WriteStrings(entries);
}
