/*
 * Starts Xvfb and further programs with posix_spawnp and tracks them by pid. The constructor
 * learns the display number through a pipe and only then changes the environment, which later
 * programs inherit; if no number comes, the environment stays untouched and the display name
 * empty. Programs from Start are kept for the destructor to end, while Run waits for its own.
 */
#include "support/XDisplay.h"

#include <QtGlobal>

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

pid_t Spawn(const QStringList& program, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> parts;
    for (const QString& part : program)
        parts.push_back(part.toStdString());
    // The pointers lead into the strings of parts, so parts must be complete first: growing it
    // would move the strings.
    std::vector<char*> argv;
    for (std::string& part : parts)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

void End(pid_t pid) {
    // A pid of 0 means nothing was started, and kill would take it as the test's whole process
    // group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

// Xvfb tells the display it took on a pipe (-displayfd): no guessed number, no race with another test.
XDisplay::XDisplay() : m_oldDisplay(qgetenv("DISPLAY")), m_oldPlatform(qgetenv("QT_QPA_PLATFORM")) {
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    m_server = Spawn({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(ready[1]),
                      QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ::close(ready[1]);
    // The parent's write end is closed by now, so if Xvfb ends without writing, read returns 0
    // instead of blocking. "99\n" becomes ":99".
    char said[32] = {};
    if (m_server > 0 && ::read(ready[0], said, sizeof said - 1) > 0)
        m_display = QByteArray(":") + QByteArray(said, int(std::strcspn(said, "\n")));
    ::close(ready[0]);
    if (m_display.isEmpty())
        return;
    qputenv("DISPLAY", m_display);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

XDisplay::~XDisplay() {
    // Programs go before the server, as they are its clients; End waits for each one.
    for (pid_t program : m_programs)
        End(program);
    End(m_server);
    qputenv("DISPLAY", m_oldDisplay);
    qputenv("QT_QPA_PLATFORM", m_oldPlatform);
}

bool XDisplay::Start(const QStringList& program) {
    const pid_t pid = Spawn(program);
    if (pid > 0)
        m_programs.append(pid);
    return pid > 0;
}

int XDisplay::Run(const QStringList& program) {
    const pid_t pid = Spawn(program);
    int status = 0;
    // A program ended by a signal also gives -1, which no real exit code (0 to 255) can equal.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
