#include "spelling/PersonalWordList.h"

#include "core/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {
constexpr int LockWaitMs = 10000;

QString Failure(const QString& path, const QString& cause) {
    return QStringLiteral("Cannot write the personal word list %1: %2.")
        .arg(QDir::toNativeSeparators(path), cause);
}
} // namespace

QStringList PersonalWordList::Read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

bool PersonalWordList::Add(const QString& word, QString* error) const {
    if (const QString failure = FileWriting::MakeFolder(QFileInfo(m_path).absolutePath());
        !failure.isEmpty()) {
        *error = Failure(m_path, failure);
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs)) {
        *error = Failure(m_path, QStringLiteral("another program holds it"));
        return false;
    }
    QStringList words = Read();
    if (words.contains(word))
        return true;
    words << word;
    const QString failure =
        FileWriting::Replace(m_path, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!failure.isEmpty())
        *error = Failure(m_path, failure);
    return failure.isEmpty();
}
