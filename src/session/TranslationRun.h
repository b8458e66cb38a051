#pragma once

#include "translation/CancelFlag.h"
#include "translation/ServiceChain.h"
#include "translation/Translation.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <thread>

class HttpClient;
class QObject;

// One translation off the GUI thread. The outcome is handed to `finished` on the receiver's
// thread, through its event queue; it does not arrive once the receiver is gone. Destroying the
// run cancels the exchange and waits for its thread, which a cancel ends at once.
class TranslationRun {
public:
    using Finished = std::function<void(const TranslationOutcome& outcome)>;

    // Through the services of the chain, in its order.
    TranslationRun(HttpClient& http, const ServiceChain& services, const QString& sourceText,
                   const QString& sourceCode, const QString& targetCode, QObject* receiver,
                   Finished finished);
    ~TranslationRun();
    TranslationRun(const TranslationRun&) = delete;
    TranslationRun& operator=(const TranslationRun&) = delete;

    // From the GUI thread, any number of times.
    void Cancel();

private:
    CancelFlag m_cancel;
    std::thread m_thread;
};
