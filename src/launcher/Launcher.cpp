#include "launcher/Launcher.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

// Only the C library here: a C++ library or Qt would be loaded before every window.
namespace {

const char* const ModeOptions[] = {"--translate", "--define", "--from",     "--service",
                                   "--history",   "--help",   "--help-all", "--version"};
// The short options, also combined behind one dash ("-th").
const char ShortModeOptions[] = "thv?";
// The options that take their value after "=".
const char* const ValueOptions[] = {"--from=", "--define=", "--service="};

bool isShortModeOptionGroup(const char* argument) {
    if (argument[0] != '-' || argument[1] == '\0' || argument[1] == '-')
        return false;
    return std::strspn(argument + 1, ShortModeOptions) == std::strlen(argument + 1);
}

bool isModeOption(const char* argument) {
    if (isShortModeOptionGroup(argument))
        return true;
    for (const char* option : ValueOptions)
        if (std::strncmp(argument, option, std::strlen(option)) == 0)
            return true;
    for (const char* option : ModeOptions)
        if (std::strcmp(argument, option) == 0)
            return true;
    return false;
}

const char* const DisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

bool hasDisplay() {
    for (const char* name : DisplayVariables)
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

// The program `name` in this program's folder, in `path`; false when the path does not fit.
bool besideThisProgram(const char* name, const char* argv0, char (&path)[PATH_MAX]) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0)
        self[length] = '\0';
    else if (std::snprintf(self, sizeof self, "%s", argv0) >= int(sizeof self))
        return false;
    const char* slash = std::strrchr(self, '/');
    const int folder = slash ? int(slash - self + 1) : 0;
    return std::snprintf(path, sizeof path, "%.*s%s", folder, self, name) < int(sizeof path);
}

// Replaces this process with the program `name` beside it. The command line keeps the name it was
// called by, for its messages and its usage line; the window gets its own path.
int start(const char* name, char** argv, bool keepCalledName) {
    char path[PATH_MAX];
    if (!besideThisProgram(name, argv[0], path)) {
        std::fprintf(stderr, "zarnovel: cannot start %s: the program's folder name is too long\n", name);
        return 127;
    }
    if (!keepCalledName)
        argv[0] = path;
    ::execv(path, argv);
    std::fprintf(stderr, "zarnovel: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}

} // namespace

bool Launcher::WantsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (isModeOption(argv[i]))
            return true;
    return false;
}

int Launcher::HandOver(int argc, char** argv) {
    if (WantsCommandLine(argc, argv))
        return start("zarnovel-cli", argv, true);
    if (!hasDisplay()) {
        std::fputs("zarnovel: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); to translate without a window: zarnovel --translate TEXT\n",
                   stderr);
        return 1;
    }
    return start("zarnovel-window", argv, false);
}
