#pragma once

#include <QDateTime>
#include <QString>

// The beginning of one entry of the history, as a list shows it: at most
// HistoryStore::SummaryLength characters of each text, so that a list of long translations
// costs no more to read and to keep than one of short ones. The whole entry is read by its id.
struct HistorySummary {
    qint64 id = 0;
    QString source;         // the first characters of the text as it was translated
    QString result;         // the first characters of the translation
    bool sourceCut = false; // the text goes on after `source`
    bool resultCut = false;
    int direction = 0; // 0: English to Arabic, 1: Arabic to English
    QString service;
    QDateTime time; // UTC
};
