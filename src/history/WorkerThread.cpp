#include "history/WorkerThread.h"

WorkerThread::WorkerThread(const QString& name) : m_context(std::make_unique<QObject>()) {
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

WorkerThread::~WorkerThread() {
    Finish();
}

void WorkerThread::Post(std::function<void()> job) {
    QMetaObject::invokeMethod(m_context.get(), std::move(job), Qt::QueuedConnection);
}

void WorkerThread::Finish() {
    if (m_thread.isFinished())
        return;
    // Queued behind every job posted before, so all of them run first.
    Post([this] { m_thread.quit(); });
    m_thread.wait();
}
