#include "session/TranslationRun.h"

#include <QMetaObject>

TranslationRun::TranslationRun(HttpClient& http, const ServiceChain& services, const QString& sourceText,
                               const QString& sourceCode, const QString& targetCode, QObject* receiver,
                               Finished finished) {
    m_thread = std::thread([this, &http, services, sourceText, sourceCode, targetCode,
                            target = QPointer<QObject>(receiver), finished = std::move(finished)] {
        const auto handOver = [&](const TranslationOutcome& outcome) {
            if (target)
                QMetaObject::invokeMethod(
                    target, [finished, outcome] { finished(outcome); }, Qt::QueuedConnection);
        };
        // Nothing may leave the thread. Translate fails on its own when memory runs out; when
        // even its outcome cannot be handed over, the large text is gone by the time the short
        // failure is tried.
        try {
            handOver(TranslateThrough(http, services, sourceText, sourceCode, targetCode, &m_cancel));
        } catch (...) {
            try {
                handOver(OutOfMemory());
            } catch (...) {
            }
        }
    });
}

TranslationRun::~TranslationRun() {
    Cancel();
    m_thread.join();
}

void TranslationRun::Cancel() {
    m_cancel.Cancel();
}
