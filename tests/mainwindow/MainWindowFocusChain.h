#pragma once

#include <QStringList>

// The main window's controls in the order Tab visits them from the source pane, before it comes
// back to that pane: the buttons beside each pane follow it.
inline QStringList MainWindowFocusChain() {
    return {"E1",
            "btnOpen",
            "btnClear",
            "btnSave",
            "btnCopy",
            "btnPaste",
            "btnSaveSound",
            "btnListen",
            "btnSwap",
            "e2",
            "btnClear2",
            "btnSave2",
            "btnCopy2",
            "btnPaste2",
            "btnPrint",
            "btnVowelMarks",
            "rbEngToChn",
            "btnListen2",
            "btnSaveSound2",
            "btnHelp",
            "btnReadScreen",
            "btnTranslate"};
}
