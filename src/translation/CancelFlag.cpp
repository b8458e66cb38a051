/*
 * Carries a stop request between threads. The action runs with the mutex held, so ClearAction
 * waits until a running action has ended, and an action must not call back into its flag.
 */
#include "translation/CancelFlag.h"

void CancelFlag::Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_action)
        m_action();
}

bool CancelFlag::IsCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void CancelFlag::SetAction(std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    m_action = std::move(action);
    if (m_cancelled && m_action)
        m_action();
}

void CancelFlag::ClearAction() {
    std::lock_guard lock(m_mutex);
    m_action = nullptr;
}
