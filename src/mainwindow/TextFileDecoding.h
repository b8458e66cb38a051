#pragma once

#include <QByteArray>
#include <QString>

// Text file bytes to text: a byte-order mark decides; else valid UTF-8; else Windows-1256.
QString DecodeTextFile(const QByteArray& bytes);
