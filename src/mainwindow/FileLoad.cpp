#include "mainwindow/FileLoad.h"

#include <QFile>
#include <QMetaObject>

#include <thread>

FileLoad::FileLoad(QObject* receiver, Done done) : m_receiver(receiver), m_done(std::move(done)) {}

void FileLoad::Start(const QString& path) {
    std::thread([self = shared_from_this(), path] {
        QFile file(path);
        bool readOk = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = readOk ? file.readAll() : QByteArray();
        readOk = readOk && file.error() == QFileDevice::NoError;
        self->Deliver(readOk, bytes);
    }).detach();
}

void FileLoad::Abandon() {
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}

// Posting under the lock: the receiver cannot be destroyed in between, and Qt drops the posted
// call if the receiver is destroyed before it runs.
void FileLoad::Deliver(bool readOk, const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    QMetaObject::invokeMethod(
        m_receiver, [done = m_done, readOk, bytes] { done(readOk, bytes); }, Qt::QueuedConnection);
}
