#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// Reads one file on a thread of its own and hands the outcome to a receiver on the receiver's
// thread. The read may block for ever (a FIFO that no one writes); the receiver can walk away
// at any time with Abandon(), and the stray thread then ends without a word whenever the read does.
class FileLoad : public std::enable_shared_from_this<FileLoad> {
public:
    using Done = std::function<void(bool readOk, const QByteArray& bytes)>;

    FileLoad(QObject* receiver, Done done);

    void Start(const QString& path);
    void Abandon();

private:
    void Deliver(bool readOk, const QByteArray& bytes);

    std::mutex m_mutex;
    QObject* m_receiver;
    Done m_done;
};
