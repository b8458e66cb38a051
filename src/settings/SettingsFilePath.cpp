#include "settings/SettingsFile.h"

#include "core/ProductProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Apart from the rest of the settings file, so that the command line's help can name the file
// without linking what reading it needs (the proxy's HTTP client and its TLS).
QString SettingsFile::DefaultPath(const QString& programFolder) {
    const QString name = QString::fromLatin1(ProductProfile::SettingsFileName);
    const QString beside = QDir(programFolder).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QString::fromLatin1(ProductProfile::ProductTitle) + QLatin1Char('/') + name;
}
