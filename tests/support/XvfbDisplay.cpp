#include "support/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int StartWaitMs = 10000;
constexpr int EndWaitMs = 5000;

// Starts `program` (looked up on PATH) with the environment as it is now; `inherited` is the one
// descriptor opened with close-on-exec that the program keeps. The program gets SIGTERM when the
// test program ends, even by an abort. 0 when it cannot start.
pid_t Spawn(const QStringList& program, int inherited = -1) {
    const QString path = QStandardPaths::findExecutable(program.value(0));
    if (path.isEmpty())
        return 0;
    std::vector<std::string> parts{path.toStdString()};
    for (qsizetype i = 1; i < program.size(); ++i)
        parts.push_back(program[i].toStdString());
    std::vector<char*> argv;
    for (std::string& part : parts)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a program with threads.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        if (inherited >= 0)
            ::fcntl(inherited, F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid > 0 ? pid : 0;
}

// waitpid, again when a signal breaks in.
pid_t Wait(pid_t pid, int* status, int flags) {
    pid_t result = 0;
    do
        result = ::waitpid(pid, status, flags);
    while (result < 0 && errno == EINTR);
    return result;
}

// Asks the program to end; kills it when it has not within a few seconds.
void End(pid_t pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    const QDeadlineTimer deadline(EndWaitMs);
    while (Wait(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            Wait(pid, nullptr, 0);
            return;
        }
        QThread::msleep(10);
    }
}

// The display number that Xvfb writes to its -displayfd once it accepts connections; empty when
// it ends or stays silent.
QByteArray ReadDisplayNumber(int fd) {
    QByteArray number;
    const QDeadlineTimer deadline(StartWaitMs);
    while (!deadline.hasExpired()) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 200) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return {};
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}

// Each monitor in its place on the wide screen; the first takes over the screen's own output.
bool SplitIntoMonitors(int monitors) {
    for (int index = 0; index < monitors; ++index) {
        const QString geometry = QStringLiteral("1024/270x768/203+%1+0").arg(index * 1024);
        const QString output = index == 0 ? QStringLiteral("screen") : QStringLiteral("none");
        if (XvfbDisplay::Run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"),
                              QStringLiteral("monitor%1").arg(index + 1), geometry, output}) != 0)
            return false;
    }
    return true;
}

} // namespace

XvfbDisplay::XvfbDisplay(const Options& options) {
    m_error = StartServer(options.monitors);
    if (!m_error.isEmpty())
        return;
    Set("DISPLAY", m_display);
    Set("QT_QPA_PLATFORM", "xcb");
    if (options.scale > 1)
        Set("QT_SCALE_FACTOR", QByteArray::number(options.scale));
    if (options.monitors > 1 && !SplitIntoMonitors(options.monitors))
        m_error =
            QStringLiteral("xrandr cannot split the screen into monitors (scripts/deps.sh installs it)");
    else if (options.windowManager)
        m_error = StartWindowManager();
}

// Xvfb tells the display it took on a pipe (-displayfd): no guessed number, no race with another test.
QString XvfbDisplay::StartServer(int monitors) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return QStringLiteral("no pipe for Xvfb's display number");
    QStringList server{QStringLiteral("Xvfb"),      QStringLiteral("-displayfd"),
                       QString::number(ready[1]),   QStringLiteral("-screen"),
                       QStringLiteral("0"),         QStringLiteral("%1x768x24").arg(1024 * monitors),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")};
    // The monitors are the server's state: a reset when the last client leaves would drop them.
    if (monitors > 1)
        server << QStringLiteral("-noreset");
    m_server = Spawn(server, ready[1]);
    ::close(ready[1]);
    const QByteArray number = m_server > 0 ? ReadDisplayNumber(ready[0]) : QByteArray();
    ::close(ready[0]);
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start (scripts/deps.sh installs it)");
    m_display = ':' + number;
    return {};
}

// openbox is ready when it has put up its check window, which xdotool then finds.
QString XvfbDisplay::StartWindowManager() {
    const QString error = QStringLiteral("openbox did not start on %1 (scripts/deps.sh installs it)")
                              .arg(QString::fromLatin1(m_display));
    if (!Start({QStringLiteral("openbox")}))
        return error;
    const QDeadlineTimer deadline(StartWaitMs);
    while (!Xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral(".")})) {
        if (deadline.hasExpired())
            return error;
        QThread::msleep(50);
    }
    return {};
}

XvfbDisplay::~XvfbDisplay() {
    for (auto program = m_programs.crbegin(); program != m_programs.crend(); ++program)
        End(*program);
    End(m_server);
    for (auto variable = m_before.crbegin(); variable != m_before.crend(); ++variable) {
        if (variable->set)
            qputenv(variable->name, variable->value);
        else
            qunsetenv(variable->name);
    }
}

void XvfbDisplay::Set(const char* name, const QByteArray& value) {
    m_before.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
}

bool XvfbDisplay::Start(const QStringList& program) {
    const pid_t pid = Spawn(program);
    if (pid > 0)
        m_programs.append(pid);
    return pid > 0;
}

int XvfbDisplay::Run(const QStringList& program) {
    const pid_t pid = Spawn(program);
    int status = 0;
    if (pid <= 0 || Wait(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool XvfbDisplay::Xdotool(const QStringList& arguments) {
    return Run(QStringList{QStringLiteral("xdotool")} + arguments) == 0;
}
