#pragma once

#include "desktop/DesktopCommand.h"

#include <QKeySequence>
#include <QString>

// One global shortcut as a backend binds it: the command, its key and the name the desktop may
// show for it.
struct ShortcutBinding {
    DesktopCommand command = DesktopCommand::TranslateSelection;
    QKeySequence key;
    QString description;
};

// What became of a shortcut's key.
enum class ShortcutState {
    Off,         // no key set, or the command is not there
    Waiting,     // asked for, no answer yet (the desktop's confirmation)
    Bound,       // works, also while the window is hidden
    HeldByOther, // another program holds the key
    Refused,     // the desktop refused it, or the user declined it
    Invalid,     // a key this desktop cannot grab (no such key on the keyboard)
    Unsupported, // neither a key grab nor the desktop's portal is there
};

struct ShortcutStatus {
    ShortcutState state = ShortcutState::Off;
    QString detail; // the key the desktop set, or the cause of a refusal
};
