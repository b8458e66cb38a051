#pragma once

#include <QString>

// The engine's voices on disk, looked at without loading the engine.
namespace SpeechData {
// The Debian package that holds them.
inline const QString Package = QStringLiteral("espeak-ng-data");
// The folder the engine reads: $ESPEAK_DATA_PATH/espeak-ng-data when that is set, else Debian's.
QString Folder();
// False when the folder lacks the phoneme tables or the English or Arabic dictionary.
bool Installed();
} // namespace SpeechData
