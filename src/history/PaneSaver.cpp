#include "history/PaneSaver.h"

PaneSaver::PaneSaver(const QString& path, Snapshot snapshot, std::chrono::milliseconds delay, QObject* parent)
    : StoreWorker(QStringLiteral("pane saver"), parent), m_snapshot(std::move(snapshot)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &PaneSaver::Save);
    Post([this, path] { Open(path); });
}

PaneSaver::~PaneSaver() {
    Stop(m_store);
}

void PaneSaver::Open(const QString& path) {
    auto store = std::make_unique<PaneStore>(path);
    if (!Opened(*store)) {
        emit failed(store->error());
        return;
    }
    m_store = std::move(store);
}

// The timer is not restarted by later changes: a save is at most one delay late however fast
// the user types, and the next change after it waits a whole delay again.
void PaneSaver::Changed() {
    if (!m_timer.isActive())
        m_timer.start();
}

void PaneSaver::Flush() {
    if (m_timer.isActive()) {
        m_timer.stop();
        Save();
    }
}

void PaneSaver::Save() {
    PaneState state = m_snapshot();
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        queued = m_newest.has_value();
        m_newest = std::move(state);
    }
    if (!queued)
        Post([this] { WriteNewest(); });
}

std::optional<PaneState> PaneSaver::TakeNewest() {
    std::optional<PaneState> state;
    std::lock_guard lock(m_mutex);
    state.swap(m_newest);
    return state;
}

// A save that fails is tried again, with the newest state by then; when it still fails the
// pane file cannot be written, and nothing is saved after.
void PaneSaver::WriteNewest() {
    std::optional<PaneState> state = TakeNewest();
    if (!m_store || !state)
        return;
    const bool done = TryWrite(
        *m_store, [&] { return m_store->Save(*state); }, Retry::Attempts,
        [&] {
            if (std::optional<PaneState> newer = TakeNewest())
                state = std::move(newer);
        });
    if (done) {
        emit saved();
        return;
    }
    emit failed(m_store->error());
    m_store.reset();
}
