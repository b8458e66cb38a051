#pragma once

#include "dictionary/Dictionary.h"

#include <QString>
#include <QStringList>

class CancelFlag;

// What the first dictionary server said when asked for its greeting and its databases.
struct DictionaryCheck {
    enum class Result { Ready, MissingDatabase, NoServerSet, BadAddress, Failed, Cancelled };

    Result result = Result::Failed;
    QString server;      // "localhost:2628"; BadAddress: the address as written
    QString greeting;    // the greeting's text after its status code
    QStringList wanted;  // the two databases asked for, English to Arabic first
    QStringList missing; // MissingDatabase: the ones it lacks
    QStringList offered; // MissingDatabase: the databases it has
    QString cause;       // Failed, Cancelled: what happened, with the packages to install when
                         // nothing listens
};

// Asks the first server of the configuration, within its limits, whether it answers and has both
// databases. Runs on the calling thread; the cancel flag stops it from another.
DictionaryCheck CheckFirstServer(const DictionaryConfig& config, CancelFlag* cancel = nullptr);
