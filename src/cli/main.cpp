#include "cli/CommandLine.h"

// The command-line mode, with Qt Core only; `zarnovel` starts this program for a mode option.
int main(int argc, char** argv) {
    return CommandLine::Run(argc, argv);
}
