/*
 * Plays the desktop portal's GlobalShortcuts interface on a given bus. A virtual object takes the
 * calls on a thread of its own, answers as the chosen Answer says, and notes sessions, bindings
 * and closed paths in the owner's lists. Those lists are guarded by the owner's mutex, since the
 * test reads them from another thread. The signals a portal sends unasked go out directly from the
 * thread that calls SendActivated() or SendChanged().
 */
#include "support/PortalStandIn.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutexLocker>
#include <QTimer>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Travels as the D-Bus structure (sa{sv}); both operators below must keep this field order.
struct StandInShortcut {
    QString id;
    QVariantMap properties;
};

} // namespace

// Has to stand at global scope, which is why the unnamed namespace is closed and opened again
// around it.
Q_DECLARE_METATYPE(StandInShortcut)

namespace {

[[maybe_unused]] QDBusArgument& operator<<(QDBusArgument& argument, const StandInShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

[[maybe_unused]] const QDBusArgument& operator>>(const QDBusArgument& argument, StandInShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The caller's unique name as the portal puts it into request and session paths.
QString SenderPart(const QDBusMessage& message) {
    // A caller ":1.42" loses its colon here and its dot below, which gives "1_42".
    QString sender = message.service().mid(1);
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

} // namespace

// Registered for the desktop path with everything below it, so calls on session paths arrive here
// too.
class PortalStandInObject : public QDBusVirtualObject {
public:
    explicit PortalStandInObject(PortalStandIn& owner) : m_owner(owner) {}

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        // Returning true tells Qt the call was handled, so no error reply goes out and the caller
        // waits until its own timeout.
        if (m_owner.m_answer == PortalStandIn::Answer::Silent)
            return true;
        if (member == QLatin1String("Get"))
            AnswerVersion(message, connection);
        else if (member == QLatin1String("CreateSession"))
            CreateSession(message, connection);
        else if (member == QLatin1String("BindShortcuts"))
            BindShortcuts(message, connection);
        else if (member == QLatin1String("Close")) {
            // Close is called on the object to be closed, so the message's path says which one it
            // was.
            QMutexLocker lock(&m_owner.m_mutex);
            m_owner.m_closed << message.path();
            connection.send(message.createReply());
        } else
            return false;
        return true;
    }

private:
    void AnswerVersion(const QDBusMessage& message, const QDBusConnection& connection) {
        // Whatever property was asked for, the answer is 1. The QDBusVariant makes it travel as a
        // variant, the type a property Get must return.
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusVariant(uint(1))));
        if (m_owner.m_answer != PortalStandIn::Answer::Late) {
            connection.send(reply);
            return;
        }
        // The timer runs in this thread's event loop, so other calls are still answered meanwhile;
        // reply and connection are captured by value because this method has returned by then.
        QTimer::singleShot(PortalStandIn::LateMs, [reply, connection] { connection.send(reply); });
    }

    // The portal answers in two steps: the reply names a request object, then a Response signal on
    // that path carries the result. With sender :1.42 and handle_token t1 the path ends in
    // /request/1_42/t1, which the client can work out and subscribe to before it calls.
    QString Answer(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& options,
                   uint response, const QVariantMap& results) {
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(DesktopPath, SenderPart(message),
                                         options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        connection.send(signal);
        return request;
    }

    void CreateSession(const QDBusMessage& message, const QDBusConnection& connection) {
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(0));
        const QString session = QStringLiteral("%1/session/%2/%3")
                                    .arg(DesktopPath, SenderPart(message),
                                         options.value(QStringLiteral("session_handle_token")).toString());
        {
            QMutexLocker lock(&m_owner.m_mutex);
            // Noted before the answer goes out, so a test that has seen the Response finds the
            // session in the list.
            m_owner.m_sessions << session;
        }
        Answer(message, connection, options, 0, {{QStringLiteral("session_handle"), session}});
    }

    void BindShortcuts(const QDBusMessage& message, const QDBusConnection& connection) {
        // The arguments are session, shortcuts, parent window and options; only positions 1 and 3
        // are used.
        const QList<QVariant> arguments = message.arguments();
        QList<StandInShortcut> asked;
        arguments.value(1).value<QDBusArgument>() >> asked;
        QList<StandInShortcut> set;
        {
            QMutexLocker lock(&m_owner.m_mutex);
            for (const StandInShortcut& shortcut : asked) {
                const QString trigger =
                    shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
                // Each shortcut asked for is noted, even if the answer then declines it or leaves
                // it out.
                m_owner.m_bound.append({shortcut.id,
                                        shortcut.properties.value(QStringLiteral("description")).toString(),
                                        trigger});
                // With OnlyFirst and three shortcuts asked for, m_bound grows by three while set
                // holds one.
                if (m_owner.m_answer != PortalStandIn::Answer::OnlyFirst || set.isEmpty())
                    set.append({shortcut.id, {{QStringLiteral("trigger_description"), trigger}}});
            }
        }
        // In a Response, 0 means success and 1 that the user cancelled; a refusal carries no
        // results.
        const bool declined = m_owner.m_answer == PortalStandIn::Answer::Decline;
        Answer(message, connection, qdbus_cast<QVariantMap>(arguments.value(3)), declined ? 1 : 0,
               declined ? QVariantMap()
                        : QVariantMap{{QStringLiteral("shortcuts"), QVariant::fromValue(set)}});
    }

    PortalStandIn& m_owner;
};

PortalStandIn::PortalStandIn(const QString& busAddress, Answer answer)
    : m_bus(QDBusConnection::connectToBus(busAddress,
                                          QStringLiteral("portal-stand-in-%1").arg(quintptr(this)))),
      m_connectionName(m_bus.name()), m_object(std::make_unique<PortalStandInObject>(*this)),
      m_answer(answer) {
    // Both types must be registered before a message can carry the list.
    qDBusRegisterMetaType<StandInShortcut>();
    qDBusRegisterMetaType<QList<StandInShortcut>>();
    if (!m_bus.isConnected())
        m_error = QStringLiteral("no connection to the bus: %1").arg(m_bus.lastError().message());
    else if (!m_bus.registerVirtualObject(DesktopPath, m_object.get(), QDBusConnection::SubPath))
        m_error = QStringLiteral("cannot put the portal's object on the bus");
    m_thread.start();
    // Moved before the service name is claimed, so a client that finds the portal by name is
    // answered from m_thread, even while it blocks the thread that built this object.
    m_object->moveToThread(&m_thread);
    if (m_error.isEmpty() && !m_bus.registerService(Service))
        m_error = QStringLiteral("the portal's name is taken");
}

PortalStandIn::~PortalStandIn() {
    // The name and the object leave the bus first, then the thread is ended and waited for, so no
    // handler is still running when the members it uses are destroyed.
    m_bus.unregisterService(Service);
    m_bus.unregisterObject(DesktopPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

QList<PortalStandIn::Shortcut> PortalStandIn::bound() const {
    QMutexLocker lock(&m_mutex);
    return m_bound;
}

QStringList PortalStandIn::sessions() const {
    QMutexLocker lock(&m_mutex);
    return m_sessions;
}

QStringList PortalStandIn::closedSessions() const {
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

// Sent from the desktop path, with the session as an argument. The 0 stands in the timestamp's
// place and has to be a qulonglong to match the signal's 64-bit type.
void PortalStandIn::SendActivated(const QString& session, const QString& id) {
    QDBusMessage signal = QDBusMessage::createSignal(DesktopPath, Interface, QStringLiteral("Activated"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
    m_bus.send(signal);
}

// Takes pairs of shortcut id and trigger text. What bound() returns stays as it was.
void PortalStandIn::SendChanged(const QString& session, const QList<QPair<QString, QString>>& triggers) {
    QList<StandInShortcut> shortcuts;
    for (const auto& [id, trigger] : triggers)
        shortcuts.append({id, {{QStringLiteral("trigger_description"), trigger}}});
    QDBusMessage signal =
        QDBusMessage::createSignal(DesktopPath, Interface, QStringLiteral("ShortcutsChanged"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts);
    m_bus.send(signal);
}
