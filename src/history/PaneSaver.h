#pragma once

#include "history/PaneStore.h"
#include "history/StoreWorker.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Saves the panes as the user types, at most `delay` after a change and at most once per
// `delay`: Changed() costs next to nothing and may be called on every keystroke. When the delay
// is over the snapshot is taken on the calling thread and written on a thread of its own; a
// slow disk never holds up the caller, and a state that a newer one overtakes before it is
// written is skipped. saved() tells that a state is on disk (it then survives kill -9). failed()
// tells that the file could not be opened, or that a save failed after being tried again (see
// Retry): the pane file cannot be written and nothing is saved after.
class PaneSaver : public StoreWorker {
    Q_OBJECT

public:
    using Snapshot = std::function<PaneState()>;
    static constexpr std::chrono::milliseconds DefaultDelay{1000};

    PaneSaver(const QString& path, Snapshot snapshot, std::chrono::milliseconds delay = DefaultDelay,
              QObject* parent = nullptr);
    // Returns when the states already taken are written; takes no new snapshot (call Flush).
    ~PaneSaver() override;

    void Changed();
    // Takes and saves the snapshot now when a change waits for it (before the window closes).
    void Flush();
    bool isPending() const { return m_timer.isActive(); }

signals:
    void saved();

private:
    void Open(const QString& path);
    void Save();
    void WriteNewest();
    std::optional<PaneState> TakeNewest();

    Snapshot m_snapshot;
    QTimer m_timer;
    std::mutex m_mutex;
    std::optional<PaneState> m_newest;  // taken and not written yet; guarded by m_mutex
    std::unique_ptr<PaneStore> m_store; // made, used and ended on the thread only
};
