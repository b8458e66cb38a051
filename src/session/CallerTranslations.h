#pragma once

#include "translation/Translation.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class TranslationSession;

// The translations that other programs ask to have handed back (the bus's TranslateText), one
// after the other through the session, its services, proxy and limits, in their turn beside the
// window's and the popup's. Each text goes in the direction of its letters; the answer gets the
// outcome. Nothing of any front changes.
class CallerTranslations : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const TranslationOutcome& outcome)>;
    // A caller that sends more than this while the others wait is turned away.
    static constexpr std::size_t MaxWaiting = 64;

    explicit CallerTranslations(TranslationSession& session, QObject* parent = nullptr);
    // False when too many wait already: `answer` is not called then.
    bool Add(const QString& text, Answer answer);

private:
    struct Request {
        QString text;
        Answer answer;
    };

    void StartNext();
    void Finished(const TranslationOutcome& outcome, const QString& front);

    TranslationSession& m_session;
    std::deque<Request> m_waiting;
    Answer m_running; // the answer of the caller's text that runs
};
