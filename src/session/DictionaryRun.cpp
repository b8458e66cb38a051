#include "session/DictionaryRun.h"

#include "core/UserText.h"

#include <QMetaObject>
#include <QPointer>

namespace {

DictionaryOutcome OutOfMemory(const QString& text) {
    DictionaryOutcome outcome;
    outcome.word = text;
    outcome.cause = UserText::Get("strDictEntriesNoMemory");
    return outcome;
}

} // namespace

DictionaryRun::DictionaryRun(const DictionaryConfig& config, const QString& text,
                             TranslationDirection direction, QObject* receiver, Finished finished) {
    m_thread = std::thread([this, config, text, direction, target = QPointer<QObject>(receiver),
                            finished = std::move(finished)] {
        const auto handOver = [&](const DictionaryOutcome& outcome) {
            if (target)
                QMetaObject::invokeMethod(
                    target, [finished, outcome] { finished(outcome); }, Qt::QueuedConnection);
        };
        // Nothing may leave the thread; when even the short failure cannot be handed over, the
        // panel keeps its wait text until the next lookup.
        try {
            handOver(Define(config, text, direction, &m_cancel));
        } catch (...) {
            try {
                handOver(OutOfMemory(text));
            } catch (...) {
            }
        }
    });
}

DictionaryRun::~DictionaryRun() {
    m_cancel.Cancel();
    m_thread.join();
}
