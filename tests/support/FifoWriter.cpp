/*
 * Tries 100 times, running Qt's event loop between tries, so that a reader in the same thread can
 * open the FIFO.
 */
#include "support/FifoWriter.h"

#include <QTest>

#include <fcntl.h>

int OpenFifoWriter(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            return writer;
        QTest::qWait(20);
    }
    return -1;
}
