/*
 * Puts the window's object on the session bus and passes the calls that arrive there on to the
 * BusTarget. Register claims the path and the name, and the destructor gives them back only if it
 * succeeded. Translate and TranslateSelection hand the target's refusal to Answer, while
 * TranslateText sends its own reply later.
 */
#include "bus/BusService.h"

#include "bus/BusNames.h"
#include "bus/BusTarget.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

BusService::BusService(BusTarget& target, QObject* parent) : QObject(parent), m_target(target) {}

BusService::~BusService() {
    // The connection is shared by the whole process: after a failed Register, unregistering the
    // path could remove another object that stands there.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(BusNames::Path));
    bus.unregisterService(QString::fromLatin1(BusNames::Service));
}

BusService::Registration BusService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Registration::NoBus;
    // The object first, so that a call that finds the name also finds the object.
    if (!bus.registerObject(QString::fromLatin1(BusNames::Path), this, QDBusConnection::ExportAllSlots))
        return Registration::Taken;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QString::fromLatin1(BusNames::Service), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // With DontQueueService, a name that has an owner comes back as not registered (Taken); an
    // invalid reply means the request itself failed (NoBus).
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(BusNames::Path));
        return reply.isValid() ? Registration::Taken : Registration::NoBus;
    }
    m_registered = true;
    return Registration::Registered;
}

void BusService::Show() {
    m_target.Raise();
}

void BusService::Translate(const QString& text) {
    Answer(m_target.TakeText(text));
}

void BusService::TranslateSelection() {
    Answer(m_target.TakeSelection());
}

void BusService::ReadScreen() {
    m_target.ReadScreen();
}

QString BusService::TranslateText(const QString& text, QString&) {
    if (!calledFromDBus())
        return QString();
    setDelayedReply(true);
    // message() and connection() hold only during this call, so the callback keeps copies of both;
    // it does not touch this object.
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    m_target.TranslateForCaller(text, [call, bus](const CallerAnswer& answer) mutable {
        bus.send(answer.failed
                     ? call.createErrorReply(QString::fromLatin1(BusNames::TranslationFailed), answer.error)
                     : call.createReply(QVariantList{answer.translation, answer.service}));
    });
    return QString();
}

void BusService::Answer(const QString& refusal) {
    // Without an error reply, Qt sends the ordinary empty one when the slot returns: the caller's
    // sign that the text was taken.
    if (!refusal.isEmpty() && calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, refusal);
}
