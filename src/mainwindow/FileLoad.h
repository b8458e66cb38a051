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
// The file is read in chunks: an abandoned load stops at the next chunk, and a file that gives
// more than MaxBytes (a huge file, an endless device) is refused rather than filling the memory.
class FileLoad : public std::enable_shared_from_this<FileLoad> {
public:
    enum class Outcome { Loaded, Failed, TooLarge };
    using Done = std::function<void(Outcome outcome, const QByteArray& bytes)>;

    static constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;

    FileLoad(QObject* receiver, Done done);

    void Start(const QString& path);
    void Abandon();

private:
    void Read(const QString& path);
    bool Abandoned();
    void Deliver(Outcome outcome, const QByteArray& bytes);

    std::mutex m_mutex;
    QObject* m_receiver;
    Done m_done;
};
