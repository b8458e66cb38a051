#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// Runs jobs one after another, in the order they were posted, on a thread of its own, so that
// the thread that posts them never waits for a disk.
class WorkerThread {
public:
    explicit WorkerThread(const QString& name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // From any thread; nothing is run after Finish.
    void Post(std::function<void()> job);
    // Runs the jobs posted so far and ends the thread; returns when they are done.
    void Finish();

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on the thread: jobs are run as its events
};
