#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Makes a FIFO and watches it from a thread of its own for as long as it lives: whenever someone
// opens it for reading, the watch notes it and opens and closes the writing end, so that the
// reader gets an empty file instead of waiting for ever. A test can so tell whether some code read
// the file without hanging when it did.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path);
    ~FifoWatch();

    bool made() const { return m_made; }
    bool readerSeen() const { return m_readerSeen; }

private:
    void Watch();

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_readerSeen = false;
    std::thread m_thread;
};
