#pragma once

#include <QDateTime>
#include <QString>

// One translation as the history keeps it.
struct HistoryEntry {
    qint64 id = 0;     // given by the store; 0 for an entry not stored yet
    QString source;    // the text as it was translated
    QString result;    // the translation
    int direction = 0; // 0: English to Arabic, 1: Arabic to English
    QString service;   // the service that answered; empty when there is only one
    QDateTime time;    // UTC; an invalid time is stored as the time of storing
};
