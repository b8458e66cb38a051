#include "history/HistoryWriter.h"

#include "history/Retry.h"

HistoryWriter::HistoryWriter(const QString& path, QObject* parent)
    : QObject(parent), m_thread(QStringLiteral("history writer")) {
    m_thread.Post([this, path] {
        m_store = std::make_unique<HistoryStore>(path);
        EnsureOpen();
    });
}

HistoryWriter::~HistoryWriter() {
    m_stopping = true;
    // Qt's SQL connections end on the thread that made them.
    m_thread.Post([this] { m_store.reset(); });
    m_thread.Finish();
}

bool HistoryWriter::EnsureOpen() {
    if (m_store->isOpen())
        return true;
    if (!m_store->Open()) {
        m_error = m_store->error();
        return false;
    }
    if (!m_store->notice().isEmpty())
        emit noticed(m_store->notice());
    return true;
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
    m_thread.Post([this, limit] {
        if (!m_store->isOpen())
            m_store->SetLimit(limit);
        else
            Perform([limit](HistoryStore& store) { return store.SetLimit(limit); }, false);
    });
}

void HistoryWriter::Queue(Write write, bool deletion) {
    m_thread.Post([this, write = std::move(write), deletion] { Perform(write, deletion); });
}

// While the writes fail one after another (the disk is full) each is tried once: the queue
// behind them does not wait for every one's pauses.
void HistoryWriter::Perform(const Write& write, bool deletion) {
    const auto attempt = [&] {
        if (!EnsureOpen())
            return false;
        if (write(*m_store))
            return true;
        m_error = m_store->error();
        return false;
    };
    if (Retry::Run(attempt, m_failing ? 1 : Retry::Attempts, m_stopping)) {
        m_failing = false;
        emit written();
        return;
    }
    const bool told = m_failing;
    m_failing = true;
    if (deletion)
        emit deleteFailed(m_error);
    else if (!told)
        emit failed(m_error);
}
