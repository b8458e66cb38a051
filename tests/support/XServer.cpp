/*
 * Brings up Xvfb and then openbox as QProcess children, waiting for each to be ready before going
 * on. DISPLAY is set between the two, since openbox and xdotool find the server through the
 * inherited environment. The first step that fails leaves its reason in m_error and ends the
 * setup.
 */
#include "support/XServer.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int StartWaitMs = 10000;

// Reads the display number that Xvfb writes to its -displayfd once it accepts connections.
QByteArray ReadDisplayNumber(int fd) {
    // Only a number closed by a newline counts: "12" followed by end of file or the time limit
    // gives an empty result, not display 12.
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartWaitMs) {
        // Waiting in slices of 200 ms lets the loop check its time limit while Xvfb is silent.
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 200) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}

} // namespace

XServer::XServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = QStringLiteral("no pipe for the display number");
        return;
    }
    // Only the read end is closed on exec; Xvfb must inherit the write end under the number passed
    // to -displayfd.
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    // This runs in the child before exec, and the setting outlasts exec, so Xvfb gets SIGTERM even
    // when an abort skips the destructor.
    m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QString::number(pipeFds[1]), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24")});
    // Leaves Xvfb's copy as the write end, so its exit shows as end of file rather than a wait for
    // the full limit.
    close(pipeFds[1]);
    const QByteArray number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
        return;
    }
    m_display = ':' + number;
    qputenv("DISPLAY", m_display);
    if (!StartWindowManager())
        m_error = QStringLiteral("openbox did not start on %1").arg(QString::fromLatin1(m_display));
}

// openbox is ready when it has put up its check window, which xdotool then finds.
bool XServer::StartWindowManager() {
    m_windowManager.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_windowManager.start(QStringLiteral("openbox"), {});
    if (!m_windowManager.waitForStarted(StartWaitMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartWaitMs) {
        // The pattern "." matches any class name, so the search succeeds as soon as a window with
        // a class exists.
        if (Xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral(".")}))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool XServer::Xdotool(const QStringList& arguments) const {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(StartWaitMs) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

XServer::~XServer() {
    // The window manager ends first, while its server still runs. The last wait collects a process
    // that had to be killed.
    for (QProcess* process : {&m_windowManager, &m_server}) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished();
    }
}
