#include "bus/BusCall.h"

#include "bus/BusNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
// A window that does not answer in this time is taken as gone; the calls return at once.
constexpr int AnswerTimeoutMs = 5000;
} // namespace

BusCall::Result BusCall::Call(const QString& method, QString* message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(BusNames::Service);
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service).value())
        return Result::NoWindow;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, QString::fromLatin1(BusNames::Path), QString::fromLatin1(BusNames::Interface), method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, AnswerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Result::Done;
    if (message)
        *message = reply.errorMessage();
    // A window that went away between the look-up and the call is no window.
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Result::NoWindow;
    return Result::Refused;
}
