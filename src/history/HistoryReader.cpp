/*
 * Runs history searches, reads and exports on m_thread and hands the outcomes back as signals.
 * Queue opens the store when there is none and runs the work there; Answer brings the outcome to
 * the reader's own thread. Searches carry a number that is checked before the query and again
 * before the signal.
 */
#include "history/HistoryReader.h"

HistoryReader::HistoryReader(const QString& path, QObject* parent)
    : QObject(parent), m_thread(QStringLiteral("history reader")), m_path(path) {}

HistoryReader::~HistoryReader() {
    // Qt's SQL connections end on the thread that made them.
    m_thread.Post([this] { m_store.reset(); });
    // Members are destroyed in reverse order, m_store before m_thread, so the thread has to finish
    // here, while both still exist.
    m_thread.Finish();
}

void HistoryReader::Search(const QString& text) {
    // Raised before queueing, so that searches still waiting see it: after two quick calls the
    // first compares 1 with 2 and returns without a query.
    const quint64 asked = ++m_asked;
    Queue(
        [this, text, asked](HistoryStore& store) {
            if (asked != m_asked)
                return;
            const std::optional<QList<HistorySummary>> summaries = store.SearchSummaries(text);
            const QString error = summaries ? QString() : store.error();
            Answer([this, asked, summaries, error] { Searched(asked, summaries, error); });
        },
        [this, asked](const QString& error) {
            Answer([this, asked, error] { Searched(asked, std::nullopt, error); });
        });
}

void HistoryReader::Searched(quint64 asked, const std::optional<QList<HistorySummary>>& summaries,
                             const QString& error) {
    if (asked != m_asked)
        return;
    // Set before the signal, so a slot called directly finds isSearching false; a failed search
    // counts as answered too.
    m_answered = asked;
    if (summaries)
        emit found(*summaries);
    else
        emit searchFailed(error);
}

void HistoryReader::Read(qint64 id) {
    const auto failure = [this](const QString& error) { Answer([this, error] { emit readFailed(error); }); };
    Queue(
        [this, id, failure](HistoryStore& store) {
            // No value means that the query failed, an id of 0 that there is no such entry.
            const std::optional<HistoryEntry> entry = store.Entry(id);
            if (!entry)
                failure(store.error());
            else if (entry->id == 0)
                Answer([this, id] { emit gone(id); });
            else
                Answer([this, entry = *entry] { emit read(entry); });
        },
        failure);
}

void HistoryReader::ExportCsv(const QString& path) {
    const auto answer = [this, path](const QString& failure) {
        Answer([this, path, failure] { emit exported(path, failure); });
    };
    Queue([path, answer](HistoryStore& store) { answer(store.ExportCsv(path)); }, answer);
}

void HistoryReader::Queue(std::function<void(HistoryStore&)> work,
                          std::function<void(const QString&)> failure) {
    m_thread.Post([this, work = std::move(work), failure = std::move(failure)] {
        if (!m_store) {
            auto store = std::make_unique<HistoryStore>(m_path);
            if (!store->Open()) {
                failure(store->error());
                return;
            }
            // Kept only once it is open: a store that failed is discarded, and the next call tries
            // with a new one.
            m_store = std::move(store);
        }
        work(*m_store);
    });
}

// Queued to this object: an answer still on its way when the reader ends is dropped with it.
void HistoryReader::Answer(std::function<void()> answer) {
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}
