/*
 * Runs a server as a child process. Call borrowPort() first, since the port has to go into the
 * program's arguments, then start(), then waitUntilListening(), which connects to that same port.
 */
#include "support/LoopbackProgram.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

quint16 LoopbackProgram::borrowPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The probe gives the port up when it goes out of scope at the return.
    m_port = probe.serverPort();
    return m_port;
}

bool LoopbackProgram::start(const QString& program, const QStringList& arguments, QString& error,
                            const QString& logFile) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_logFile = logFile;
    if (!logFile.isEmpty())
        m_process.setStandardOutputFile(logFile);
    // Runs in the child before the program is executed; the kernel then sends it SIGTERM when the
    // thread that started it ends.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(program, arguments);
    if (m_process.waitForStarted())
        return true;
    error = m_process.errorString();
    return false;
}

QString LoopbackProgram::output() {
    if (m_logFile.isEmpty())
        return QString::fromLocal8Bit(m_process.readAll());
    QFile log(m_logFile);
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

bool LoopbackProgram::waitUntilListening(int attempts) {
    for (int attempt = 0; attempt < attempts && m_process.state() == QProcess::Running; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100))
            return true;
        // A refused connection fails at once, so this sleep sets the pace: 50 attempts take about
        // five seconds.
        QThread::msleep(100);
    }
    return false;
}

void LoopbackProgram::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // SIGTERM gets three seconds before SIGKILL.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}
