/*
 * Runs one translation on a thread of its own and queues the outcome to the receiver's thread;
 * destroying the run cancels it and waits for the thread to end.
 */
#include "mainwindow/TranslationRun.h"

#include <QMetaObject>

TranslationRun::TranslationRun(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                               const QString& targetCode, QObject* receiver, Finished finished) {
    m_thread = std::thread([this, &http, sourceText, sourceCode, targetCode,
                            target = QPointer<QObject>(receiver), finished = std::move(finished)] {
        const TranslationOutcome outcome = Translate(http, sourceText, sourceCode, targetCode, &m_cancel);
        if (target)
            QMetaObject::invokeMethod(
                target, [finished, outcome] { finished(outcome); }, Qt::QueuedConnection);
    });
}

TranslationRun::~TranslationRun() {
    Cancel();
    // The thread reads m_cancel, a member, so it must have ended before the members are destroyed.
    m_thread.join();
}

void TranslationRun::Cancel() {
    m_cancel.Cancel();
}
