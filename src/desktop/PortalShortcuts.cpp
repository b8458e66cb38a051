/*
 * Binds global shortcuts through a chain of asynchronous D-Bus calls, where the answer to one step
 * starts the next. Bind sends CreateSession through Request; SessionCreated keeps the session and
 * the portal's unique name and sends BindShortcuts; ShortcutsBound turns the answer into a status
 * for each binding. After that Activated and ShortcutsChanged come as signals, which FromSession
 * checks against the stored session and sender before they count. m_bindings holds the bindings
 * that have a key, and answers and presses are matched to it by ShortcutId.
 */
#include "desktop/PortalShortcuts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString SessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// Limits only the reply to a method call. The user's answer to a dialog comes later as a Response
// signal, on which no timer runs.
constexpr int AnswerWaitMs = 3000;
// A portal that D-Bus starts with the desktop session may take this long to come up.
constexpr int AskWaitMs = 25000;

// One entry of a(sa{sv}): a shortcut's name and its properties.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// The order id, then properties is the wire format (sa{sv}), and the reading operator must keep
// the same order. QtDBus reaches both through the registration in the constructor.
[[maybe_unused]] QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

[[maybe_unused]] const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The triggers the desktop set, by shortcut name; a shortcut it left out has none.
QHash<QString, QString> Triggers(const QVariant& value) {
    // A structure inside a variant arrives from the bus as a QDBusArgument still to be read; a
    // typed list is taken as it is. A shortcut without a trigger_description stays in the result
    // with an empty text, so ShowTriggers still counts it as bound.
    QList<PortalShortcut> shortcuts;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> shortcuts;
    else
        shortcuts = value.value<QList<PortalShortcut>>();
    QHash<QString, QString> triggers;
    for (const PortalShortcut& shortcut : shortcuts)
        triggers.insert(shortcut.id,
                        shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    return triggers;
}

// A path that a portal may send as an object path or as a string.
QString PathText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, QObject* parent)
    : ShortcutBackend(parent), m_bus(bus) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Without a sender in the match: the first match of a well-known name on a connection may
    // miss its signals (Qt 6.4). The sender is checked against the portal that opened the session.
    m_bus.connect(QString(), DesktopPath, Interface, QStringLiteral("Activated"), this,
                  SLOT(ShortcutActivated(QDBusMessage)));
    m_bus.connect(QString(), DesktopPath, Interface, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(ShortcutsChanged(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() {
    CloseSession();
}

void PortalShortcuts::Ask(const QDBusConnection& bus, QObject* context, std::function<void(bool)> answered) {
    if (!bus.isConnected()) {
        // Answered from the event loop, so that the callback does not run before Ask has returned,
        // just as with a real call.
        QTimer::singleShot(0, context, [answered] { answered(false); });
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, DesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Interface << QStringLiteral("version");
    // The watcher belongs to the context: when that is destroyed first, the callback is not
    // called.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, AskWaitMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         // Any reply without an error counts as yes; the version number itself is
                         // not looked at.
                         answered(!finished->isError());
                     });
}

// ShowTriggers and ShortcutActivated compare these names with the ones the portal sends back, so
// each command needs a name of its own.
QString PortalShortcuts::ShortcutId(DesktopCommand command) {
    switch (command) {
    case DesktopCommand::TranslateSelection:
        return QStringLiteral("translate-selection");
    case DesktopCommand::TranslateClipboard:
        return QStringLiteral("translate-clipboard");
    case DesktopCommand::ShowWindow:
        return QStringLiteral("show-window");
    case DesktopCommand::ReadScreen:
        return QStringLiteral("read-screen");
    case DesktopCommand::SpeakSelection:
        return QStringLiteral("speak-selection");
    }
    return QString();
}

// The "shortcuts" format of the XDG specifications: upper-case modifiers, then the key's name.
QString PortalShortcuts::Trigger(const QKeySequence& key) {
    if (key.isEmpty())
        return QString();
    // Only the first combination of a key sequence is used.
    const QKeyCombination combination = key[0];
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (modifiers & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (modifiers & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (modifiers & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    // A one-character name is put in lower case, a longer one stays as it is: Ctrl+Alt+E becomes
    // CTRL+ALT+e, Ctrl+F5 becomes CTRL+F5.
    const QString name = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    parts << (name.size() == 1 ? name.toLower() : name);
    return parts.join(QLatin1Char('+'));
}

void PortalShortcuts::Bind(const QList<ShortcutBinding>& bindings) {
    CloseSession();
    m_bindings.clear();
    m_status.clear();
    for (const ShortcutBinding& binding : bindings) {
        // Commands without a key become Off here and stay out of m_bindings, so the later SetAll
        // and ShowTriggers leave them Off.
        m_status[int(binding.command)] = {binding.key.isEmpty() ? ShortcutState::Off : ShortcutState::Waiting,
                                          {}};
        if (!binding.key.isEmpty())
            m_bindings.append(binding);
    }
    if (m_bindings.isEmpty()) {
        emit statusChanged();
        return;
    }
    // One counter serves sessions and requests alike: on a first Bind the session gets zarnovel1,
    // the CreateSession request zarnovel2 and the BindShortcuts request zarnovel3.
    const QString sessionToken = QStringLiteral("zarnovel%1").arg(++m_tokens);
    emit statusChanged();
    Request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), sessionToken}}},
            SLOT(SessionCreated(uint, QVariantMap, QDBusMessage)));
}

ShortcutStatus PortalShortcuts::Status(DesktopCommand command) const {
    return m_status.value(int(command));
}

QString PortalShortcuts::RequestPath(const QString& token) const {
    // The portal builds this path from the caller's unique name, without its colon and with dots
    // as underscores: :1.42 with token zarnovel2 gives
    // /org/freedesktop/portal/desktop/request/1_42/zarnovel2.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The Response is listened for before the call, on the path the portal will give (ours alone:
// it holds our unique name and a new token): an answer that comes before the call's reply is
// not lost.
void PortalShortcuts::Request(const QString& method, QList<QVariant> arguments, const char* slot) {
    const QString token = QStringLiteral("zarnovel%1").arg(++m_tokens);
    // The options map must be the last argument: it is taken off, given the token and put back.
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    if (!m_request.isEmpty())
        m_bus.disconnect(QString(), m_request, RequestInterface, QStringLiteral("Response"), this, nullptr);
    m_request = RequestPath(token);
    m_bus.connect(QString(), m_request, RequestInterface, QStringLiteral("Response"), this, slot);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, DesktopPath, Interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, AnswerWaitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // A reply without an error needs nothing here, as the outcome reaches the slot as a
        // Response.
        if (finished->isError())
            SetAll(ShortcutState::Refused, finished->error().message());
    });
}

void PortalShortcuts::SessionCreated(uint response, const QVariantMap& results, const QDBusMessage& message) {
    // A signal carries the portal's unique name as its sender, not the well-known one; FromSession
    // compares later signals with it.
    m_portal = message.service();
    m_session = PathText(results.value(QStringLiteral("session_handle")));
    // A successful response without a session handle counts as a refusal too, since BindShortcuts
    // could not name its session.
    if (response != 0 || m_session.isEmpty()) {
        SetAll(ShortcutState::Refused);
        return;
    }
    QList<PortalShortcut> shortcuts;
    for (const ShortcutBinding& binding : std::as_const(m_bindings))
        shortcuts.append({ShortcutId(binding.command),
                          {{QStringLiteral("description"), binding.description},
                           {QStringLiteral("preferred_trigger"), Trigger(binding.key)}}});
    Request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
             QVariantMap()},
            SLOT(ShortcutsBound(uint, QVariantMap)));
}

// 1: the user declined; 2: the desktop ended the dialog otherwise.
void PortalShortcuts::ShortcutsBound(uint response, const QVariantMap& results) {
    if (response != 0) {
        SetAll(ShortcutState::Refused);
        return;
    }
    ShowTriggers(Triggers(results.value(QStringLiteral("shortcuts"))));
}

void PortalShortcuts::ShowTriggers(const QHash<QString, QString>& triggers) {
    // The loop runs over our bindings, not over the answer. If translate-selection and read-screen
    // were asked for and only translate-selection comes back, the first is Bound with its trigger
    // text and the second Refused; ids we did not ask for are ignored.
    for (const ShortcutBinding& binding : std::as_const(m_bindings)) {
        const QString id = ShortcutId(binding.command);
        m_status[int(binding.command)] = triggers.contains(id)
                                             ? ShortcutStatus{ShortcutState::Bound, triggers.value(id)}
                                             : ShortcutStatus{ShortcutState::Refused, {}};
    }
    emit statusChanged();
}

bool PortalShortcuts::FromSession(const QDBusMessage& message) const {
    const QList<QVariant> arguments = message.arguments();
    // The test for an empty session is needed: a first argument that is no object path reads as an
    // empty path, which would equal an empty m_session.
    return !m_session.isEmpty() && message.service() == m_portal && !arguments.isEmpty() &&
           arguments[0].value<QDBusObjectPath>().path() == m_session;
}

void PortalShortcuts::ShortcutActivated(const QDBusMessage& message) {
    if (!FromSession(message) || message.arguments().size() < 2)
        return;
    const QString id = message.arguments()[1].toString();
    for (const ShortcutBinding& binding : std::as_const(m_bindings))
        if (ShortcutId(binding.command) == id) {
            emit activated(binding.command);
            return;
        }
}

// The user changed a key in the desktop's own settings.
void PortalShortcuts::ShortcutsChanged(const QDBusMessage& message) {
    if (FromSession(message) && message.arguments().size() == 2)
        ShowTriggers(Triggers(message.arguments()[1]));
}

void PortalShortcuts::SetAll(ShortcutState state, const QString& detail) {
    for (const ShortcutBinding& binding : std::as_const(m_bindings))
        m_status[int(binding.command)] = {state, detail};
    emit statusChanged();
}

void PortalShortcuts::CloseSession() {
    if (m_session.isEmpty())
        return;
    // Sent without waiting for a reply, so neither Bind nor the destructor blocks on the portal.
    m_bus.call(QDBusMessage::createMethodCall(Service, m_session, SessionInterface, QStringLiteral("Close")),
               QDBus::NoBlock);
    // Once this is empty, FromSession turns down signals still on their way, and a second
    // CloseSession does nothing.
    m_session.clear();
}
