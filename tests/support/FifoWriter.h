#pragma once

#include <QString>

// Opens a FIFO for writing without blocking, once its reader has opened the other end (until
// then such an open fails); gives up after about two seconds. Returns the descriptor or -1.
int OpenFifoWriter(const QString& path);
