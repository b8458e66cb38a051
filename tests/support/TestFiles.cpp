/*
 * Small helpers through which tests read, write and copy files and pick text apart. Failure shows
 * in different ways: reading gives a marker text, writing and copying give false, and a missing
 * service sample stops the whole program through qFatal.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QFile buffers what it is given, so a full count from write is not enough; flush brings out
    // an error of the system, such as a full disk.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ServiceSample(const QString& name) {
    QFile file(QStringLiteral(ZN_FIXTURES_DIR "/service-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing service sample %s", qPrintable(name));
    return file.readAll();
}

QByteArray JsonObjectText(const char* key, const QString& value) {
    return QJsonDocument(QJsonObject{{QLatin1String(key), value}}).toJson(QJsonDocument::Compact);
}

bool CopyPrograms(const QString& program, const QString& folder, const QStringList& names) {
    const QDir built = QFileInfo(program).dir();
    // QFile::copy does not overwrite: a name already present in the folder gives false, and copies
    // made before it stay.
    for (const QString& name : names)
        if (!QFile::copy(built.filePath(name), QDir(folder).filePath(name)))
            return false;
    return true;
}

QByteArray InitialisedLibraries(const QByteArray& loaderLog) {
    const QByteArray mark = "calling init: ";
    QByteArrayList loaded;
    // For the line "7: calling init: /lib/a.so" the mark is at 3 and 14 long, so mid(17) keeps
    // "/lib/a.so".
    for (const QByteArray& line : loaderLog.split('\n'))
        if (const qsizetype at = line.indexOf(mark); at >= 0)
            loaded << line.mid(at + mark.size());
    return loaded.join('\n');
}
