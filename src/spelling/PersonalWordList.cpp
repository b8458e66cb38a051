/*
 * Keeps a word list in a text file: reading splits it into trimmed, non-empty lines, and adding
 * rewrites the whole file under a lock file beside it. No words stay in memory between calls, so
 * each call sees what is on disk at that time.
 */
#include "spelling/PersonalWordList.h"

#include "core/FileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {
// Another window adds one word in milliseconds: a lock held longer belongs to a stuck program.
constexpr int LockWaitMs = 2000;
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

std::optional<SpellListFailure> PersonalWordList::Add(const QString& word) const {
    if (const QString failure = FileWriting::MakeFolder(QFileInfo(m_path).absolutePath()); !failure.isEmpty())
        return SpellListFailure{m_path, failure};
    // The folder has to exist before the lock file can be made in it. The lock's destructor
    // releases it on each return below.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs))
        return SpellListFailure{m_path, QString(), true};
    // Read under the lock, so that a word another process has just added is kept.
    QStringList words = Read();
    if (words.contains(word))
        return std::nullopt;
    words << word;
    if (const QString failure =
            FileWriting::Replace(m_path, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        !failure.isEmpty())
        return SpellListFailure{m_path, failure};
    return std::nullopt;
}
