/*
 * Construction already starts the named thread, so jobs can follow at once.
 */
#include "history/StoreWorker.h"

StoreWorker::StoreWorker(const QString& threadName, QObject* parent)
    : QObject(parent), m_thread(threadName) {}
