#pragma once

// Asks the window that already runs in this session to show itself, or to translate the
// selection, before anything of the window is loaded: a second start then costs about what
// dbus-send costs. Through libdbus, the C library under Qt D-Bus, with the names the window's
// object answers to (bus/BusNames.h).
namespace RunningWindow {
enum class Answer {
    Done,     // the window took the call
    NoWindow, // no window answers, or there is no session bus: start one
    Refused,  // the window answered with an error, which has been told on standard error
};

// `method` is Show, TranslateSelection or ReadScreen.
Answer Ask(const char* method);
} // namespace RunningWindow
