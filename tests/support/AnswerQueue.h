#pragma once

#include <deque>
#include <mutex>
#include <optional>

// The answers a test queues for a stand-in, taken one by one, in order, on its serving thread.
template <class Answer> class AnswerQueue {
public:
    void add(Answer answer) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }

    // Nothing once the queue is empty.
    std::optional<Answer> next() {
        std::lock_guard lock(m_mutex);
        if (m_answers.empty())
            return std::nullopt;
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

private:
    std::mutex m_mutex;
    std::deque<Answer> m_answers;
};
