#include "clihistory/HistoryWorkModule.h"

#include "cli/Console.h"
#include "history/HistoryStore.h"

// In the window's history file, which the window may be writing at the same moment: SQLite's
// locks keep the two apart.
int HistoryWorkModule::Store(const HistoryEntry& entry, int limit) {
    HistoryStore store;
    store.SetLimit(limit);
    if (!store.Open() || !store.Add(entry))
        return Console::Fail(
            CommandLine::Failed,
            QStringLiteral("the translation was not stored in the history: %1").arg(store.error()));
    if (!store.notice().isEmpty())
        Console::Write(stderr, QStringLiteral("zarnovel: %1\n").arg(store.notice()));
    return CommandLine::Translated;
}
