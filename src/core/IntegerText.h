#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Two readings of a whole text as a 32-bit signed integer. Both accept optional leading blanks,
// an optional sign, then decimal digits or hexadecimal digits behind a prefix; nothing may follow
// and the number must fit in 32 signed bits.

// The integer form of a profile value (settings and language files): "0x" or "0X" at the start of a text
// longer than two characters stands for "$", the one hexadecimal prefix.
std::optional<qint32> ProfileTextToInt(QStringView text);

// The general conversion of a text typed by the user (the proxy port): hexadecimal behind
// "$", "x", "X", "0x" or "0X", the prefix following the sign.
std::optional<qint32> StrToInt(QStringView text);
