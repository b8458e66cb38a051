#pragma once

#include "history/HistoryEntry.h"

#include <QtPlugin>

// Keeping a translation of the command line in the window's history, which needs Qt Sql and
// SQLite: it lives in a module of its own (clihistory.so), loaded for --history alone, so that a
// translation that is not kept loads neither.
class HistoryWork {
public:
    virtual ~HistoryWork() = default;
    // Stores the entry in the history file, kept to `limit` entries; the exit status
    // (CommandLine::Status), with a failure or a notice of the store told on standard error.
    virtual int Store(const HistoryEntry& entry, int limit) = 0;
};

#define HistoryWork_iid "example.zarnovel.HistoryWork/1"
Q_DECLARE_INTERFACE(HistoryWork, HistoryWork_iid)
