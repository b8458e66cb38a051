#pragma once

#include <functional>
#include <mutex>

// Lets one thread stop an exchange that runs on another. Cancel may come before the exchange
// starts, while it runs or after it ended; a cancelled flag stays cancelled.
class CancelFlag {
public:
    // From any thread.
    void Cancel();
    bool IsCancelled() const;

    // How the running exchange stops itself; it runs on the cancelling thread, at once when the
    // flag is already cancelled. Cleared by the exchange before it ends.
    void SetAction(std::function<void()> action);
    void ClearAction();

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void()> m_action;
};
