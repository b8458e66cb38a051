#include "cli/CommandLine.h"

// The program's entry: the command-line mode runs here, with Qt Core only; any other command
// line starts the window program beside this one, which loads the GUI libraries.
int main(int argc, char** argv) {
    if (CommandLine::Wanted(argc, argv))
        return CommandLine::Run(argc, argv);
    return CommandLine::StartWindow(argv);
}
