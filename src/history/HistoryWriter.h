#pragma once

#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "history/StoreWorker.h"

#include <functional>
#include <memory>

// Writes the history on a thread of its own, with a connection of its own, in the order the
// calls were made: a call only queues the work and returns at once, so typing never waits for
// the disk. The file is opened on that thread when the writer is made (its whole-file check
// never holds up the caller), and again by the next write when that failed. A write that meets
// another program's lock or a passing fault is tried again (see Retry); one that still fails
// fails alone: the next write is tried as if nothing had happened. failed() tells that storing a
// translation (or cutting the history to its limit) failed, once: the writes that fail after it
// are tried once each and not told, until one succeeds.
class HistoryWriter : public StoreWorker {
    Q_OBJECT

public:
    explicit HistoryWriter(const QString& path = HistoryStore::DefaultPath(), QObject* parent = nullptr);
    // Returns when everything queued before is written or given up (without further pauses).
    ~HistoryWriter() override;

    void Add(const HistoryEntry& entry);
    void Remove(qint64 id);
    void Clear();
    void SetLimit(int limit);

signals:
    // A deletion the user asked for failed: each one is told.
    void deleteFailed(const QString& message);
    // A write is done and the history may have changed (a history window reads it again).
    void written();

private:
    using Write = std::function<bool(HistoryStore&)>;

    void Queue(Write write, bool deletion);
    void Perform(const Write& write, bool deletion);

    std::unique_ptr<HistoryStore> m_store; // made, used and ended on the thread only
    bool m_failing = false;                // a write was given up and none succeeded since
};
