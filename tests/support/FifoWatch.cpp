#include "support/FifoWatch.h"

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoWatch::FifoWatch(const QString& path) : m_path(path.toLocal8Bit()) {
    m_made = ::mkfifo(m_path.constData(), 0600) == 0;
    if (m_made)
        m_thread = std::thread([this] { Watch(); });
}

FifoWatch::~FifoWatch() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Opening the writing end without blocking succeeds only while a reader holds the FIFO open.
void FifoWatch::Watch() {
    while (!m_stop) {
        const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            m_readerSeen = true;
            ::close(writer);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
