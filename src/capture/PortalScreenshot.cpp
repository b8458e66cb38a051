/*
 * Asks the desktop portal for an interactive screenshot and loads the picture it names. Take
 * subscribes to the request's Response signal, sends the call and returns; the outcome arrives
 * later in Response, unless the call itself fails. m_request holds the path now listened on, which
 * each disconnect needs to match its subscription.
 */
#include "capture/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace {
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
}

bool PortalScreenshot::Available() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(Service)).value();
}

PortalScreenshot::PortalScreenshot(QObject* parent) : QObject(parent) {}

// The request's path is known before the call (the portal's rule: the sender's name and the
// token), so that its answer cannot come before the program listens for it.
void PortalScreenshot::Take() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("zarnovel%1").arg(QRandomGenerator::global()->generate());
    // The path takes the bus name without its colon and with underscores for dots: sender :1.42
    // and token zarnovel7 give .../request/1_42/zarnovel7.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(QString::fromLatin1(Service), m_request, RequestInterface, QStringLiteral("Response"), this,
                SLOT(Response(uint, QVariantMap)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                       QString::fromLatin1(Interface), QStringLiteral("Screenshot"));
    // The empty string is the parent window: none is named. The token must be the one in
    // m_request, or the answer comes on another path.
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), true}};
    // This blocks for ten seconds at most, and only for the request's handle; the user's picking
    // is not part of the wait.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 10000);
    if (!reply.isValid()) {
        // The subscription ends before failed goes out, so that a late Response cannot add a
        // second outcome.
        bus.disconnect(QString::fromLatin1(Service), m_request, RequestInterface, QStringLiteral("Response"),
                       this, SLOT(Response(uint, QVariantMap)));
        emit failed(reply.error().message());
        return;
    }
    // An older portal may answer on a path of its own.
    if (reply.value().path() != m_request) {
        bus.disconnect(QString::fromLatin1(Service), m_request, RequestInterface, QStringLiteral("Response"),
                       this, SLOT(Response(uint, QVariantMap)));
        m_request = reply.value().path();
        bus.connect(QString::fromLatin1(Service), m_request, RequestInterface, QStringLiteral("Response"),
                    this, SLOT(Response(uint, QVariantMap)));
    }
}

void PortalScreenshot::Response(uint response, const QVariantMap& results) {
    // A request answers once, so the subscription ends here whatever the result.
    QDBusConnection::sessionBus().disconnect(QString::fromLatin1(Service), m_request, RequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(Response(uint, QVariantMap)));
    if (response != 0) {
        emit cancelled();
        return;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    const QImage picture(uri.toLocalFile());
    // A missing or unreadable file gives a null picture, and so does an address that is not a
    // local file, for which toLocalFile is empty. The reason passed on is the address itself.
    if (picture.isNull()) {
        emit failed(uri.toString());
        return;
    }
    emit taken(picture);
}
