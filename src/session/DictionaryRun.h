#pragma once

#include "dictionary/Dictionary.h"
#include "translation/CancelFlag.h"

#include <QString>

#include <functional>
#include <thread>

class QObject;

// One dictionary lookup off the GUI thread, beside the translation. The outcome is handed to
// `finished` on the receiver's thread, through its event queue, and not once the receiver is
// gone. Destroying the run cancels the lookup and waits for its thread, which a cancel ends at once.
class DictionaryRun {
public:
    using Finished = std::function<void(const DictionaryOutcome& outcome)>;

    DictionaryRun(const DictionaryConfig& config, const QString& text, TranslationDirection direction,
                  QObject* receiver, Finished finished);
    ~DictionaryRun();
    DictionaryRun(const DictionaryRun&) = delete;
    DictionaryRun& operator=(const DictionaryRun&) = delete;

private:
    CancelFlag m_cancel;
    std::thread m_thread;
};
