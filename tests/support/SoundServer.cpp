/*
 * Runs a pulseaudio process with its files in a temporary folder and points PULSE_SERVER of this
 * process at its socket. The variable is changed only after the socket exists, so a failed start
 * leaves it as it was, with the reason in m_error. The destructor puts the variable back first and
 * then ends the server.
 */
#include "support/SoundServer.h"

#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

SoundServer::SoundServer() : m_previous(qgetenv("PULSE_SERVER")) {
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(environment);
    // Both output channels go to one log file, so no pipe can fill up while nobody reads it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("log")));
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -n the default script is not read, so just the two modules named here are loaded; the
    // idle time of -1 keeps the server running while no client is connected.
    m_process.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                     QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--load=module-null-sink"),
                     QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!m_process.waitForStarted()) {
        m_error = QStringLiteral("pulseaudio does not start (Debian package pulseaudio): ") +
                  m_process.errorString();
        return;
    }
    // A started process does not listen yet, so this polls for the socket, at most 100 times 50
    // ms, or 5 s.
    for (int attempt = 0; attempt < 100 && !QFileInfo::exists(socket); ++attempt)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket)) {
        m_error = QStringLiteral("pulseaudio does not listen");
        return;
    }
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
}

SoundServer::~SoundServer() {
    // A variable that was unset and one that was empty both end up unset.
    if (m_previous.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previous);
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

// The earlier value is not saved here; a caller that needs it again has to keep it.
void SoundServer::UseNoServer(const QTemporaryDir& dir) {
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("no-server"))));
}
