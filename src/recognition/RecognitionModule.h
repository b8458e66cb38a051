#pragma once

#include "core/ModuleLoader.h"

// The recognition module as the fronts load it: its file, the package that installs it and the
// libraries under it that a user may lack (Qt Gui, which the command line does not map itself).
inline ModuleDescription RecognitionModule() {
    return {QStringLiteral("recognition"),
            QStringLiteral("zarnovel"),
            {{QStringLiteral("libtesseract.so.5"), QStringLiteral("libtesseract5")},
             {QStringLiteral("liblept.so.5"), QStringLiteral("liblept5")},
             {QStringLiteral("libQt6Gui.so.6"), QStringLiteral("libqt6gui6")}}};
}
