#pragma once

#include <QString>

// Puts the text on the system clipboard, replacing whatever it held. The system clipboard
// carries one Unicode text for every reader, so the separate 8-bit copy is not needed.
void SetClipboardText(const QString& text);
