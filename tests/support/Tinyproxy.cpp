/*
 * Writes a configuration into the object's temporary folder, starts tinyproxy on it and waits
 * until it listens. The steps depend on each other, so a failed one leaves its reason in m_error
 * and the later ones do not run.
 */
#include "support/Tinyproxy.h"

#include <QFile>
#include <QStandardPaths>

Tinyproxy::Tinyproxy(const QString& userName, const QString& password, const QList<quint16>& connectPorts) {
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {"/usr/bin", "/usr/sbin"});
    if (program.isEmpty()) {
        m_error = QStringLiteral("tinyproxy is not installed (scripts/deps.sh installs it)");
        return;
    }
    // The port is needed before the start, because the configuration has to name it.
    const quint16 port = m_program.borrowPort();
    QFile config(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(config.fileName());
        return;
    }
    QString ports;
    for (const quint16 allowed : connectPorts)
        ports += QStringLiteral("ConnectPort %1\n").arg(allowed);
    // The last arg call fills %2 to %5 in one pass, so a password such as "a%5" is written as it
    // stands and not filled in again.
    config.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nAllow 127.0.0.1\n"
                                "BasicAuth %2 %3\nLogLevel Warning\nPidFile \"%4\"\n%5")
                     .arg(port)
                     .arg(userName, password, m_dir.filePath(QStringLiteral("tinyproxy.pid")), ports)
                     .toUtf8());
    // Closing writes out the buffered text, which must be in the file before tinyproxy reads it.
    config.close();
    // With -d tinyproxy stays in the foreground, so the process started here remains the proxy
    // itself.
    if (m_program.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()}, m_error) &&
        !m_program.waitUntilListening(50))
        m_error = QStringLiteral("tinyproxy does not listen: ") + m_program.output();
}
