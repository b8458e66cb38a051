/*
 * Starts a dbus-daemon from a configuration written into a temporary folder and keeps the address
 * that the daemon prints. The constructor copies the service files, writes the configuration and
 * only then starts the process; a step that fails leaves its reason in m_error and ends the
 * constructor. The destructor ends the daemon before the folder goes, as m_dir is declared first
 * and so destroyed last.
 */
#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/prctl.h>

namespace {

// One arg() call fills both places, as it replaces every %1 in the text.
QString Configuration(const QString& folder) {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <servicedir>%1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(folder);
}

} // namespace

PrivateBus::PrivateBus(const QStringList& serviceFiles) {
    const QString folder = m_dir.path();
    QDir(folder).mkpath(QStringLiteral("services"));
    for (const QString& file : serviceFiles)
        if (!QFile::copy(file, folder + QStringLiteral("/services/") + QFileInfo(file).fileName())) {
            m_error = QStringLiteral("cannot copy the service file %1").arg(file);
            return;
        }
    QFile config(folder + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly) || config.write(Configuration(folder).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Closing flushes the buffered text, so that the daemon finds the whole file when it opens it
    // by name.
    config.close();
    // Runs in the child before the exec; the kernel then sends SIGTERM to the daemon once the
    // thread that started it ends.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    // canReadLine() is asked even when the wait fails, because a whole line may already be
    // buffered. Half a line leads to another wait of up to 10 s.
    while (m_daemon.waitForReadyRead(10000) || m_daemon.canReadLine()) {
        if (m_daemon.canReadLine()) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
            return;
        }
    }
    m_error = QStringLiteral("dbus-daemon did not start: %1 %2")
                  .arg(m_daemon.errorString(), QString::fromUtf8(m_daemon.readAllStandardError()));
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    // Waits for the killed process too, so that m_daemon is not destroyed while it runs.
    m_daemon.waitForFinished();
}
