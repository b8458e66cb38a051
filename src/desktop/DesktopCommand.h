#pragma once

// The commands a desktop-wide way in (a global shortcut, the tray menu) can start.
enum class DesktopCommand {
    TranslateSelection,
    TranslateClipboard,
    ShowWindow,
    ReadScreen,
    SpeakSelection,
};
