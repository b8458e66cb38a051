#pragma once

#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "history/HistorySummary.h"
#include "history/WorkerThread.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

// Reads the history for a window on a thread of its own, with a connection of its own, so that
// neither a long history nor a slow disk ever holds up the window. Searches follow the user's
// typing: the newest query wins, a query still waiting when a newer one comes is never run, and
// the answer of one that was overtaken is never given. The answers come as signals on the thread
// that made the reader. The file is opened with the first call, and again after a failure.
class HistoryReader : public QObject {
    Q_OBJECT

public:
    explicit HistoryReader(const QString& path = HistoryStore::DefaultPath(), QObject* parent = nullptr);
    // Returns when the call in progress is done.
    ~HistoryReader() override;

    void Search(const QString& text);
    // Whether the newest search asked for has not answered yet.
    bool isSearching() const { return m_answered != m_asked; }
    void Read(qint64 id);
    void ExportCsv(const QString& path);

signals:
    void found(const QList<HistorySummary>& summaries);
    void searchFailed(const QString& message);
    void read(const HistoryEntry& entry);
    // The entry asked for is no longer in the history.
    void gone(qint64 id);
    void readFailed(const QString& message);
    // `failure` is empty when the file was written.
    void exported(const QString& path, const QString& failure);

private:
    // Runs `work` on the thread with the open store; a store that cannot be opened gives its
    // message to `failure`. Both are called on the thread.
    void Queue(std::function<void(HistoryStore&)> work, std::function<void(const QString&)> failure);
    // Runs `answer` on the thread that made the reader.
    void Answer(std::function<void()> answer);
    void Searched(quint64 asked, const std::optional<QList<HistorySummary>>& summaries, const QString& error);

    WorkerThread m_thread;
    std::unique_ptr<HistoryStore> m_store; // made, used and ended on m_thread only
    QString m_path;
    std::atomic<quint64> m_asked{0};
    quint64 m_answered = 0; // on the reader's own thread only
};
