#pragma once

#include <QClipboard>
#include <QString>

// Puts the text on the system clipboard, replacing whatever it held. The system clipboard
// carries one Unicode text for every reader, so the separate 8-bit copy is not needed.
void SetClipboardText(const QString& text);

// What the clipboard or the primary selection holds. A text that a password manager marked as a
// password (KeePassXC and others add x-kde-passwordManagerHint = secret) is not read at all.
struct ClipboardReading {
    QString text;
    bool secret = false;
};
ClipboardReading ReadClipboardText(QClipboard::Mode mode);

// What the user selected last: the primary selection, or the clipboard when the selection holds
// no text. A marked selection is not passed over for the clipboard: what the user selected last is
// a password, and the clipboard most likely holds the same.
ClipboardReading ReadSelectedText();
