#pragma once

#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "history/WorkerThread.h"

#include <QObject>

#include <memory>

// Writes the history on a thread of its own, with a connection of its own, in the order the
// calls were made: a call only queues the work and returns at once, so typing never waits for
// the disk. The file is opened on that thread when the writer is made; when it cannot be,
// failed() tells why once and every later call is dropped (the history is off).
class HistoryWriter : public QObject {
    Q_OBJECT

public:
    explicit HistoryWriter(const QString& path = HistoryStore::DefaultPath(), QObject* parent = nullptr);
    // Returns when everything queued before is written.
    ~HistoryWriter() override;

    void Add(const HistoryEntry& entry);
    void Remove(qint64 id);
    void Clear();
    void SetLimit(int limit);

signals:
    // A damaged file was moved aside and a new one started: to be told to the user once.
    void noticed(const QString& message);
    // The file could not be opened, or a write failed; the message is for the user.
    void failed(const QString& message);
    // A write is done and the history may have changed (a history window reads it again).
    void written();

private:
    void Open(const QString& path);
    void Queue(std::function<bool(HistoryStore&)> write);

    WorkerThread m_thread;
    std::unique_ptr<HistoryStore> m_store; // made, used and ended on m_thread only
};
