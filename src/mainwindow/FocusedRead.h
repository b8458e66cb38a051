#pragma once

#include "mainwindow/Clipboard.h"

#include <functional>
#include <optional>

class QWidget;

// On Wayland a program may read the clipboard only while one of its windows has the keyboard
// focus, and until then it reads what was offered when it last had it: an older text. So the text
// is read once `window` (activated by the caller) holds the focus, within `waitMs`; `done` gets
// nothing when the focus did not come in time. `done` runs once, from the event loop; not at all
// when the window goes first.
enum class ReadSource { Selection, Clipboard };
void ReadWhenFocused(QWidget* window, ReadSource source,
                     std::function<void(std::optional<ClipboardReading>)> done, int waitMs = 1500);
