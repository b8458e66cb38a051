#pragma once

#include "history/Retry.h"
#include "history/WorkerThread.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// What the savers share: a store (HistoryStore, PaneStore) that is made, opened, written and
// ended on a thread of its own, so that the caller never waits for the disk, and a write that
// is tried again as Retry says, the opening of a store that is not open included. A saver keeps
// its store and calls Stop first in its destructor: a job still queued then never meets a
// half-ended object.
class StoreWorker : public QObject {
    Q_OBJECT

signals:
    // A damaged file was moved aside and a new one started: to be told to the user once.
    void noticed(const QString& message);
    // A write, or the opening of the file for it, failed; the message is for the user. Which
    // failures are told is each saver's own.
    void failed(const QString& message);

protected:
    StoreWorker(const QString& threadName, QObject* parent);

    // Runs `job` on the thread after every job posted before; from any thread.
    void Post(std::function<void()> job) { m_thread.Post(std::move(job)); }

    // Lets the retries of the jobs queued before end without pauses, ends the store on the
    // thread after them (Qt's SQL connections end on the thread that made them), then the
    // thread; returns when that is done.
    template <class Store> void Stop(std::unique_ptr<Store>& store) {
        m_stopping = true;
        Post([&store] { store.reset(); });
        m_thread.Finish();
    }

    // On the thread: opens the store unless it is open, and tells its notice. False when it
    // cannot be opened (its error() says why).
    template <class Store> bool Opened(Store& store) {
        if (store.isOpen())
            return true;
        if (!store.Open())
            return false;
        if (!store.notice().isEmpty())
            emit noticed(store.notice());
        return true;
    }

    // On the thread: opens the store unless it is open and runs `write`, both again as Retry
    // says until they succeed, at most `attempts` times; `beforeAgain` runs before each new
    // attempt. False when every attempt failed (the store's error() says why).
    template <class Store, class Write>
    bool TryWrite(Store& store, const Write& write, int attempts = Retry::Attempts,
                  const std::function<void()>& beforeAgain = {}) {
        return Retry::Run([&] { return Opened(store) && write(); }, attempts, m_stopping, beforeAgain);
    }

private:
    WorkerThread m_thread;
    std::atomic<bool> m_stopping{false};
};
