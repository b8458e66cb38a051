#pragma once

#include "clihistory/HistoryWork.h"

#include <QObject>

// The history's module object, made when --history first needs it.
class HistoryWorkModule : public QObject, public HistoryWork {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID HistoryWork_iid)
    Q_INTERFACES(HistoryWork)
public:
    int Store(const HistoryEntry& entry, int limit) override;
};
