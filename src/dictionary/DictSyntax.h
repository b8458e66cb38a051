#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lexical rules of the dictionary protocol (RFC 2229, section 2.2) for the parameters of a
// command line and of a status line.

// The text as one double-quoted parameter: '"' and '\' are escaped with a backslash, and every
// control character (CR and LF among them) becomes a blank, since no quoting can carry one: a
// word from the user can never end the command line or add one.
QByteArray DictQuoted(const QString& text);

// The text as it stands when it is a plain atom (a database name such as "fd-eng-ara" or "*"),
// otherwise quoted as above.
QByteArray DictArgument(const QString& text);

// The parameters of a line such as `"book" fd-eng-ara "English-Arabic FreeDict"`: atoms and
// single- or double-quoted strings with their escapes undone. An unclosed quote ends at the end
// of the line.
QStringList DictParameters(const QByteArray& line);
