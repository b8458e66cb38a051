/*
 * Starts a tinyproxy process on loopback with a configuration written to a temporary folder, and
 * stops it on destruction. The constructor finds the program, picks a port, writes the
 * configuration, starts the process and waits until it accepts connections. Any step that fails
 * puts its reason in m_error.
 */
#include "support/Tinyproxy.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

Tinyproxy::Tinyproxy(const QString& userName, const QString& password, const QList<quint16>& connectPorts) {
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {"/usr/bin", "/usr/sbin"});
    if (program.isEmpty()) {
        m_error = QStringLiteral("tinyproxy is not installed (scripts/deps.sh installs it)");
        return;
    }
    // Listening without a port number lets the system choose one; it must be closed again before
    // tinyproxy can bind it.
    QTcpServer probe; // borrows a free port for the proxy
    probe.listen(QHostAddress::LocalHost);
    m_port = probe.serverPort();
    probe.close();

    QFile config(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(config.fileName());
        return;
    }
    QString ports;
    for (const quint16 port : connectPorts)
        ports += QStringLiteral("ConnectPort %1\n").arg(port);
    // The four strings go into one arg() call, which replaces them in a single pass, so a "%1"
    // inside a password is not taken for a placeholder.
    config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nAllow 127.0.0.1\n"
                                "BasicAuth %2 %3\nLogLevel Warning\nPidFile \"%4\"\n%5")
                     .arg(m_port)
                     .arg(userName, password, m_dir.filePath(QStringLiteral("tinyproxy.pid")), ports)
                     .toUtf8());
    config.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program is loaded; the kernel then sends SIGTERM when the
    // parent thread ends, even if no destructor ran.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -d tinyproxy stays in the foreground, so m_process is the proxy itself and can be
    // watched and terminated.
    m_process.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
    if (!m_process.waitForStarted())
        m_error = m_process.errorString();
    else if (!waitUntilListening())
        m_error = QStringLiteral("tinyproxy does not listen: ") + QString::fromLocal8Bit(m_process.readAll());
}

Tinyproxy::~Tinyproxy() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

bool Tinyproxy::waitUntilListening() {
    // A refused connection returns at once, so 50 attempts with 100 ms pauses take about 5 s. A
    // proxy that exits early ends the loop sooner.
    for (int attempt = 0; attempt < 50 && m_process.state() == QProcess::Running; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(100);
    }
    return false;
}
