#pragma once

// `zarnovel` as the user starts it. It loads nothing beyond the C library and libdbus and replaces
// itself at once with the program that does the work, beside it: zarnovel-cli for the command-line
// mode (Qt Core only), zarnovel-window for any other command line, unless a window runs in this
// session already: that one is asked over the session bus to show itself (with --selection, to
// translate the selection; with --read-screen, to read text from the screen) and this start ends. So the
// hand-over costs the window's start next to nothing, a second start loads no widget library, and the command
// line never does.
namespace Launcher {
// True when the arguments name an option of the command line as its parser reads them: before
// "--", --translate, --define, --from, --service, --history, --help, --help-all, --version, any
// of them with "=" and a value, --t, --h, --v, and -t, -h, -v alone or combined (-th).
bool WantsCommandLine(int argc, char** argv);
// Replaces this process with zarnovel-cli or zarnovel-window, with the same arguments. Returns
// when that fails (127, with the cause on standard error), at once with 1 and a line on standard
// error when the window is wanted and there is no display to show it on, and with 0 when the
// running window was asked (a refusal it answers with is told on standard error).
int HandOver(int argc, char** argv);
} // namespace Launcher
