#include "mainwindow/FileLoad.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <thread>

namespace {
constexpr qint64 ChunkBytes = 256 * 1024;
}

FileLoad::FileLoad(QObject* receiver, Done done) : m_receiver(receiver), m_done(std::move(done)) {}

void FileLoad::Start(const QString& path) {
    std::thread([self = shared_from_this(), path] { self->Read(path); }).detach();
}

void FileLoad::Abandon() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

// One byte past the limit is asked for, so that a file of exactly MaxBytes loads.
void FileLoad::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Deliver(Outcome::Failed, {});
        return;
    }
    QByteArray bytes;
    bytes.reserve(std::clamp<qint64>(file.size(), 0, MaxBytes));
    while (!Abandoned()) {
        const QByteArray chunk = file.read(std::min(ChunkBytes, MaxBytes + 1 - bytes.size()));
        if (chunk.isEmpty()) {
            Deliver(file.error() == QFileDevice::NoError ? Outcome::Loaded : Outcome::Failed, bytes);
            return;
        }
        bytes += chunk;
        if (bytes.size() > MaxBytes) {
            Deliver(Outcome::TooLarge, {});
            return;
        }
    }
}

bool FileLoad::Abandoned() {
    std::lock_guard lock(m_mutex);
    return m_receiver == nullptr;
}

// Posting under the lock: the receiver cannot be destroyed in between, and Qt drops the posted
// call if the receiver is destroyed before it runs.
void FileLoad::Deliver(Outcome outcome, const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    QMetaObject::invokeMethod(
        m_receiver, [done = m_done, outcome, bytes] { done(outcome, bytes); }, Qt::QueuedConnection);
}
