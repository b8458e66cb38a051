/*
 * Passes entries and deletions to a HistoryWriter made at the first call that needs it, and
 * forwards its signals. Add does nothing unless isKeeping; Remove and Clear don't ask, so they can
 * make the writer while the history is off.
 */
#include "session/HistoryKeeper.h"

#include "history/HistoryWriter.h"

HistoryKeeper::HistoryKeeper(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {}

// Returns when the translations already handed over are written.
HistoryKeeper::~HistoryKeeper() = default;

void HistoryKeeper::Apply(const SettingsFile::HistoryOptions& options) {
    const bool newLimit = options.Limit != m_options.Limit;
    m_options = options;
    // Without a writer nothing is lost: Writer() sets the limit from m_options when it makes one.
    if (m_writer && newLimit)
        m_writer->SetLimit(options.Limit);
}

void HistoryKeeper::Add(const HistoryEntry& entry) {
    if (isKeeping())
        Writer().Add(entry);
}

// Deleting is the user's own wish, honoured while the history is turned off too.
void HistoryKeeper::Remove(qint64 id) {
    Writer().Remove(id);
}

void HistoryKeeper::Clear() {
    Writer().Clear();
}

HistoryWriter& HistoryKeeper::Writer() {
    if (!m_writer) {
        m_writer = std::make_unique<HistoryWriter>(m_path);
        connect(m_writer.get(), &HistoryWriter::noticed, this, &HistoryKeeper::noticed);
        connect(m_writer.get(), &HistoryWriter::failed, this, &HistoryKeeper::failed);
        // A failed deletion reaches listeners through the same signal as a failed store.
        connect(m_writer.get(), &HistoryWriter::deleteFailed, this, &HistoryKeeper::failed);
        connect(m_writer.get(), &HistoryWriter::written, this, &HistoryKeeper::changed);
        m_writer->SetLimit(m_options.Limit);
    }
    return *m_writer;
}
