#pragma once

// The command-line mode: `zarnovel --translate [--from en|ar] [--history] [TEXT...]` translates the text (or
// standard input) through the same settings and the same request as the window, without a
// window or a display; with --history the translation is also kept in the window's history.
// `zarnovel --define WORD` writes the offline dictionary's entries for one to three words;
// `zarnovel --read-image FILE [-t]` the text in a picture, or its translation. Exit
// statuses: 0 translated or found, 1 the exchange or the service failed, the dictionary has no
// entry or cannot be reached, or the output could not be written to standard output or stored in
// the history, no text found in the picture, 2 bad usage (unknown option, no text, input not UTF-8,
// standard input over 64 MiB, a file that is not a picture or is over 100 megapixels),
// 3 settings that cannot be read, 127 the module that does the translation and the lookup (or
// the recognition), a library under it, or the recognition's language data, is not installed.
namespace CommandLine {
enum Status { Translated = 0, Failed = 1, BadUsage = 2, BadSettings = 3, NotInstalled = 127 };

// Runs the mode that the arguments ask for and returns the exit status. `zarnovel` hands over
// to this program (zarnovel-cli) when it sees a mode option.
int Run(int argc, char** argv);
} // namespace CommandLine
