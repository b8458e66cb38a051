#pragma once

#include "core/ProfileFile.h"

#include <QString>
#include <QtGlobal>

// The per-value routines of the settings file: each opens the file, reads or writes one value
// and closes it again. A missing file, section or key, or a value that is not a number under an
// integer or boolean key, reads as the default (false, 0, empty). A failing write throws
// AppException("Unable to write to <file>"). Every write makes the file's folder when it is
// missing, as for a new user whose configuration folder does not exist yet.

bool IniGetBool(const QString& fileName, const QString& section, const QString& key);
qint32 IniGetInteger(const QString& fileName, const QString& section, const QString& key);
QString IniGetString(const QString& fileName, const QString& section, const QString& key);

void IniPutBool(const QString& fileName, const QString& section, const QString& key, bool value);
void IniPutInteger(const QString& fileName, const QString& section, const QString& key, qint32 value);
void IniPutString(const QString& fileName, const QString& section, const QString& key, const QString& value);
// Several values in one write that the file gets whole or not at all.
void IniPutStrings(const QString& fileName, const QList<ProfileFile::Entry>& entries);
