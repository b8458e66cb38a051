/*
 * Starts the launcher and exits with HandOver's result if that returns.
 */
#include "launcher/Launcher.h"

int main(int argc, char** argv) {
    return Launcher::HandOver(argc, argv);
}
