#include "history/HistoryWriter.h"

HistoryWriter::HistoryWriter(const QString& path, QObject* parent)
    : StoreWorker(QStringLiteral("history writer"), parent) {
    Post([this, path] {
        m_store = std::make_unique<HistoryStore>(path);
        Opened(*m_store);
    });
}

HistoryWriter::~HistoryWriter() {
    Stop(m_store);
}

void HistoryWriter::Add(const HistoryEntry& entry) {
    Queue([entry](HistoryStore& store) { return store.Add(entry); }, false);
}

void HistoryWriter::Remove(qint64 id) {
    Queue([id](HistoryStore& store) { return store.Remove(id); }, true);
}

void HistoryWriter::Clear() {
    Queue([](HistoryStore& store) { return store.Clear(); }, true);
}

// A file that is not open yet takes the limit for when it is.
void HistoryWriter::SetLimit(int limit) {
    Post([this, limit] {
        if (!m_store->isOpen())
            m_store->SetLimit(limit);
        else
            Perform([limit](HistoryStore& store) { return store.SetLimit(limit); }, false);
    });
}

void HistoryWriter::Queue(Write write, bool deletion) {
    Post([this, write = std::move(write), deletion] { Perform(write, deletion); });
}

// While the writes fail one after another (the disk is full) each is tried once: the queue
// behind them does not wait for every one's pauses.
void HistoryWriter::Perform(const Write& write, bool deletion) {
    if (TryWrite(
            *m_store, [&] { return write(*m_store); }, m_failing ? 1 : Retry::Attempts)) {
        m_failing = false;
        emit written();
        return;
    }
    const bool told = m_failing;
    m_failing = true;
    if (deletion)
        emit deleteFailed(m_store->error());
    else if (!told)
        emit failed(m_store->error());
}
