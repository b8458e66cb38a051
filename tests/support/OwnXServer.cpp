/*
 * Starts Xvfb, learns its display number from its output and puts that into the environment. Only
 * then can the screen be split, because xrandr finds the server through the DISPLAY it inherits.
 */
#include "support/OwnXServer.h"

#include <QtGlobal>

namespace {

// Each monitor in its place on the wide screen; the first takes over the screen's own output.
void SplitIntoMonitors(int monitors) {
    for (int index = 0; index < monitors; ++index) {
        // Pixels/millimetres for width and height, then the offset: index 1 gives
        // 1024/270x768/203+1024+0, right beside the first monitor.
        const QString geometry = QStringLiteral("1024/270x768/203+%1+0").arg(index * 1024);
        const QString output = index == 0 ? QStringLiteral("screen") : QStringLiteral("none");
        QProcess xrandr;
        xrandr.setStandardOutputFile(QProcess::nullDevice());
        xrandr.start(
            QStringLiteral("xrandr"),
            {QStringLiteral("--setmonitor"), QStringLiteral("monitor%1").arg(index + 1), geometry, output});
        if (!xrandr.waitForFinished(10000) || xrandr.exitStatus() != QProcess::NormalExit ||
            xrandr.exitCode() != 0)
            qFatal("xrandr cannot split the screen into monitors (scripts/deps.sh installs it)");
    }
}

} // namespace

std::unique_ptr<QProcess> StartOwnXServer(int monitors) {
    auto xvfb = std::make_unique<QProcess>();
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output once it is ready, so the wait for output below is also the wait for readiness.
    QStringList arguments{QStringLiteral("-displayfd"),
                          QStringLiteral("1"),
                          QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x768x24").arg(1024 * monitors),
                          QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")};
    // The monitors are the server's state: a reset when the last client leaves would drop them.
    if (monitors > 1)
        arguments << QStringLiteral("-noreset");
    xvfb->start(QStringLiteral("Xvfb"), arguments);
    if (!xvfb->waitForStarted(10000) || !xvfb->waitForReadyRead(10000))
        qFatal("Xvfb does not start (scripts/deps.sh installs it)");
    // The output "3\n" becomes ":3".
    qputenv("DISPLAY", ":" + xvfb->readAllStandardOutput().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (monitors > 1)
        SplitIntoMonitors(monitors);
    // The caller must keep the returned object: destroying a running QProcess kills the server.
    return xvfb;
}
