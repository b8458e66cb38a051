#pragma once

#include <QString>

// `zarnovel --read-image FILE`: the text in a picture, read by the recognition module, which the
// command line loads for it alone (it brings libtesseract and Qt's image decoding; the command
// line itself stays Qt Core). The models are the settings' [Recognition] Languages.
namespace PictureReading {
// The exit status (CommandLine::Status), with the failure told on standard error; `text` gets
// what was read.
int Read(const QString& path, const QString& iniFileName, QString& text);
} // namespace PictureReading
