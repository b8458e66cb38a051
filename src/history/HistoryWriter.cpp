/*
 * Hands each history change to a worker thread, which applies them to one store in the order they
 * were posted. The constructor posts the opening first and the destructor posts the store's end
 * last. Only posted work touches m_store, so it needs no lock.
 */
#include "history/HistoryWriter.h"

HistoryWriter::HistoryWriter(const QString& path, QObject* parent)
    : QObject(parent), m_thread(QStringLiteral("history writer")) {
    m_thread.Post([this, path] { Open(path); });
}

HistoryWriter::~HistoryWriter() {
    // Qt's SQL connections end on the thread that made them.
    m_thread.Post([this] { m_store.reset(); });
    m_thread.Finish();
}

void HistoryWriter::Open(const QString& path) {
    auto store = std::make_unique<HistoryStore>(path);
    if (!store->Open()) {
        emit failed(store->error());
        return;
    }
    if (!store->notice().isEmpty())
        emit noticed(store->notice());
    m_store = std::move(store);
}

void HistoryWriter::Add(const HistoryEntry& entry) {
    Queue([entry](HistoryStore& store) { return store.Add(entry); });
}

void HistoryWriter::Remove(qint64 id) {
    Queue([id](HistoryStore& store) { return store.Remove(id); });
}

void HistoryWriter::Clear() {
    Queue([](HistoryStore& store) { return store.Clear(); });
}

void HistoryWriter::SetLimit(int limit) {
    Queue([limit](HistoryStore& store) { return store.SetLimit(limit); });
}

void HistoryWriter::Queue(std::function<bool(HistoryStore&)> write) {
    m_thread.Post([this, write = std::move(write)] {
        if (!m_store)
            return;
        // Signals are emitted on the worker thread; with Qt's default connection, a receiver
        // living on another thread gets them through its event loop.
        if (write(*m_store))
            emit written();
        else
            emit failed(m_store->error());
    });
}
