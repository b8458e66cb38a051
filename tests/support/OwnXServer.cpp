#include "support/OwnXServer.h"

#include <QtGlobal>

std::unique_ptr<QProcess> StartOwnXServer() {
    auto xvfb = std::make_unique<QProcess>();
    xvfb->start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
    if (!xvfb->waitForStarted(10000) || !xvfb->waitForReadyRead(10000))
        qFatal("Xvfb does not start (scripts/deps.sh installs it)");
    qputenv("DISPLAY", ":" + xvfb->readAllStandardOutput().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return xvfb;
}
