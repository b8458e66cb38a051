#include "launcher/Launcher.h"

#include "launcher/RunningWindow.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

// Only C libraries here (the C library, libdbus): a C++ library or Qt would be loaded before every
// window.
namespace {

// The command line's own options, by every name its parser knows them (QCommandLineParser: a
// name after "--", or after "-" the one-letter names, combined), but for --selection and
// --read-screen, which the window takes. "-?" is help on Windows only.
const char* const CommandLineNames[] = {"t",       "translate", "define", "read-image", "from", "service",
                                        "history", "h",         "help",   "help-all",   "v",    "version"};
const char ShortCommandLineNames[] = "thv";

bool isCommandLineName(const char* name, std::size_t length) {
    for (const char* known : CommandLineNames)
        if (std::strlen(known) == length && std::strncmp(name, known, length) == 0)
            return true;
    return false;
}

// "--name" or "--name=value" with one of the names; "-abc" holding one of the short names.
bool namesCommandLineOption(const char* argument) {
    if (argument[0] != '-' || argument[1] == '\0')
        return false;
    if (argument[1] == '-') {
        const char* name = argument + 2;
        return isCommandLineName(name, std::strcspn(name, "="));
    }
    return std::strpbrk(argument + 1, ShortCommandLineNames) != nullptr;
}

const char* const DisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

bool hasDisplay() {
    for (const char* name : DisplayVariables)
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

bool fits(int written, std::size_t size) {
    return written >= 0 && std::size_t(written) < size;
}

bool isProgram(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && ::access(path, X_OK) == 0;
}

// The first absolute folder of PATH that holds the program `name`, as the shell searched it. A
// relative folder of PATH is passed over: what it names depends on where the user stands.
bool foundInPath(const char* name, char (&self)[PATH_MAX]) {
    const char* folders = std::getenv("PATH");
    for (const char* folder = folders; folder && *folder;) {
        const char* end = std::strchr(folder, ':');
        const int length = end ? int(end - folder) : int(std::strlen(folder));
        if (folder[0] == '/' &&
            fits(std::snprintf(self, sizeof self, "%.*s/%s", length, folder, name), sizeof self) &&
            isProgram(self))
            return true;
        folder = end ? end + 1 : nullptr;
    }
    return false;
}

enum class Found { Yes, Unknown, TooLong };

// This program's path, absolute: /proc/self/exe; without it (a container, a chroot) the name it
// was called by, from the current folder when it holds a slash, else through PATH.
Found thisProgram(const char* argv0, char (&self)[PATH_MAX]) {
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        return Found::Yes;
    }
    if (!argv0 || !*argv0)
        return Found::Unknown;
    if (!std::strchr(argv0, '/'))
        return foundInPath(argv0, self) ? Found::Yes : Found::Unknown;
    if (argv0[0] == '/')
        return fits(std::snprintf(self, sizeof self, "%s", argv0), sizeof self) ? Found::Yes : Found::TooLong;
    char current[PATH_MAX];
    if (!::getcwd(current, sizeof current))
        return Found::Unknown;
    return fits(std::snprintf(self, sizeof self, "%s/%s", current, argv0), sizeof self) ? Found::Yes
                                                                                        : Found::TooLong;
}

// The program `name` in this program's folder, in `path`.
Found besideThisProgram(const char* name, const char* argv0, char (&path)[PATH_MAX]) {
    char self[PATH_MAX];
    if (const Found found = thisProgram(argv0, self); found != Found::Yes)
        return found;
    const char* slash = std::strrchr(self, '/');
    const int folder = int(slash - self + 1);
    return fits(std::snprintf(path, sizeof path, "%.*s%s", folder, self, name), sizeof path) ? Found::Yes
                                                                                             : Found::TooLong;
}

// Replaces this process with the program `name` beside it. The command line keeps the name it was
// called by, for its messages and its usage line; the window gets its own path.
int start(const char* name, char** argv, bool keepCalledName) {
    char path[PATH_MAX];
    switch (besideThisProgram(name, argv[0], path)) {
    case Found::Yes:
        break;
    case Found::TooLong:
        std::fprintf(stderr, "zarnovel: cannot start %s: the program's folder name is too long\n", name);
        return 127;
    case Found::Unknown:
        std::fprintf(stderr,
                     "zarnovel: cannot start %s: this program's folder is unknown (there is no "
                     "/proc/self/exe, and no absolute folder of PATH holds \"%s\"); start it by its full "
                     "path\n",
                     name, argv[0] ? argv[0] : "");
        return 127;
    }
    if (!keepCalledName)
        argv[0] = path;
    ::execv(path, argv);
    std::fprintf(stderr, "zarnovel: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}

// As the window reads its arguments: --selection or --read-screen anywhere, the first of them.
const char* runningWindowMethod(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--selection") == 0)
            return "TranslateSelection";
        if (std::strcmp(argv[i], "--read-screen") == 0)
            return "ReadScreen";
    }
    return "Show";
}

} // namespace

bool Launcher::WantsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (namesCommandLineOption(argv[i]))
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
    switch (RunningWindow::Ask(runningWindowMethod(argc, argv))) {
    case RunningWindow::Answer::Done:
    case RunningWindow::Answer::Refused:
        return 0;
    case RunningWindow::Answer::NoWindow:
        break;
    }
    return start("zarnovel-window", argv, false);
}
