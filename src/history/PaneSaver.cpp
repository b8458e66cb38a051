#include "history/PaneSaver.h"

PaneSaver::PaneSaver(const QString& path, Snapshot snapshot, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot)), m_thread(QStringLiteral("pane saver")) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &PaneSaver::Save);
    m_thread.Post([this, path] { Open(path); });
}

PaneSaver::~PaneSaver() {
    m_thread.Post([this] { m_store.reset(); });
    m_thread.Finish();
}

void PaneSaver::Open(const QString& path) {
    auto store = std::make_unique<PaneStore>(path);
    if (!store->Open()) {
        emit failed(store->error());
        return;
    }
    if (!store->notice().isEmpty())
        emit noticed(store->notice());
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
        m_thread.Post([this] { WriteNewest(); });
}

void PaneSaver::WriteNewest() {
    std::optional<PaneState> state;
    {
        std::lock_guard lock(m_mutex);
        state.swap(m_newest);
    }
    if (!m_store || !state)
        return;
    if (m_store->Save(*state))
        emit saved();
    else
        emit failed(m_store->error());
}
