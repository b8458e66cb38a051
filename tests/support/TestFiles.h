#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A file's bytes, or "<missing>" when it cannot be read, so that a missing file and an empty
// one compare differently.
QByteArray ReadFile(const QString& path);
// Writes the whole file; false when any byte could not be written.
bool WriteFile(const QString& path, const QByteArray& bytes);
// A captured answer of the translation service from tests/fixtures/service-samples; a missing
// sample ends the test program.
QByteArray ServiceSample(const QString& name);
// {"key":"value"} as a JSON service writes it, compact.
QByteArray JsonObjectText(const char* key, const QString& value);
// Copies the programs `names` from the folder of the built `program` into `folder`, as a
// portable copy holds them; false when one could not be copied.
bool CopyPrograms(const QString& program, const QString& folder, const QStringList& names);
// The libraries whose initialisers ran, one a line, from what a program started with
// LD_DEBUG=libs wrote to standard error.
QByteArray InitialisedLibraries(const QByteArray& loaderLog);
