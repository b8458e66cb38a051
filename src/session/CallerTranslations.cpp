/*
 * Queues texts handed in with an answer callback and runs them one at a time through the shared
 * session. Add puts a text in the queue, StartNext gives the front one to the session once it is
 * free, and Finished calls the answer and schedules the next start.
 */
#include "session/CallerTranslations.h"

#include "session/TranslationSession.h"
#include "settings/Params.h"

#include <QTimer>

CallerTranslations::CallerTranslations(TranslationSession& session, QObject* parent)
    : QObject(parent), m_session(session) {
    connect(&m_session, &TranslationSession::finished, this,
            [this](const TranslationOutcome& outcome, const QString& front, const QString&) {
                Finished(outcome, front);
            });
    // Stop gives no outcome, so a Cancelled one is made here and the caller still gets its answer.
    connect(&m_session, &TranslationSession::stopped, this, [this](const QString& front) {
        Finished(TranslationOutcome::Of(TranslationOutcome::Result::Cancelled), front);
    });
}

bool CallerTranslations::Add(const QString& text, Answer answer) {
    if (m_waiting.size() >= MaxWaiting)
        return false;
    m_waiting.push_back({text, std::move(answer)});
    StartNext();
    return true;
}

void CallerTranslations::StartNext() {
    if (m_running || m_waiting.empty() || m_session.IsTranslating())
        return;
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Set before Translate, which can emit finished before it returns when its thread cannot
    // start.
    m_running = std::move(request.answer);
    m_session.Translate(request.text,
                        DirectionOfHandedText(request.text, Params.Direction, Params.DirectionFromText),
                        TranslationSession::CallerFront);
}

// Any front's end frees the session; the next caller starts after the event that told it, so that
// the front that ended shows its outcome first.
void CallerTranslations::Finished(const TranslationOutcome& outcome, const QString& front) {
    // Emptied before the call, so an answer that calls Add finds no text running.
    if (front == TranslationSession::CallerFront && m_running)
        std::exchange(m_running, nullptr)(outcome);
    QTimer::singleShot(0, this, &CallerTranslations::StartNext);
}
