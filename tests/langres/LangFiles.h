#pragma once

#include "platform/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

// Language files of a test, in a temporary folder. The components put the program folder in
// front of every name they get, so a test hands them a relative name that climbs from the
// program folder into the temporary one: nothing is ever written beside the test program.
class LangFiles {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& name = QStringLiteral("English.ini")) const { return m_dir.filePath(name); }

    // The name to give LangFileName for `name` in the temporary folder.
    QString relativeName(const QString& name = QStringLiteral("English.ini")) const {
        const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
        const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
        return QDir(exeFolder).relativeFilePath(folder + QLatin1Char('/') + name);
    }

    void write(const QString& text, const QString& name = QStringLiteral("English.ini")) const {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QString read(const QString& name = QStringLiteral("English.ini")) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool exists(const QString& name = QStringLiteral("English.ini")) const {
        return QFile::exists(path(name));
    }

    // The lines that are not section heads, in file order.
    QStringList entries(const QString& name = QStringLiteral("English.ini")) const {
        QStringList result;
        const QStringList lines = read(name).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            if (!line.startsWith(QLatin1Char('[')))
                result.append(line.trimmed());
        return result;
    }

    QStringList keys(const QString& name = QStringLiteral("English.ini")) const {
        QStringList result;
        for (const QString& entry : entries(name))
            result.append(entry.section(QLatin1Char('='), 0, 0));
        return result;
    }

private:
    QTemporaryDir m_dir;
};
