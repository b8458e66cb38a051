#pragma once

#include "core/ModuleLoader.h"
#include "speech/SpeechEngine.h"

#include <QCoreApplication>

// The built speech module, from the module folder that the test's environment names.
inline SpeechEngine* LoadSpeechModule() {
    static ModuleLoader loader({QStringLiteral("speech"), QStringLiteral("zarnovel"), {}},
                               ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    return loader.Load<SpeechEngine>();
}
