#include "desktop/GlobalShortcuts.h"

#include "desktop/PortalShortcuts.h"
#include "desktop/ShortcutTexts.h"
#include "desktop/X11KeyGrab.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace {

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool InWaylandSession() {
    return qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace

GlobalShortcuts::GlobalShortcuts(QObject* parent) : GlobalShortcuts(QDBusConnection::sessionBus(), parent) {}

// Under XWayland a grab sees only the keys pressed in X windows: there it serves only until the
// portal answers. A portal may answer late, or never: the start does not wait for it.
GlobalShortcuts::GlobalShortcuts(const QDBusConnection& bus, QObject* parent)
    : GlobalShortcuts(OnX11() ? X11KeyGrab::Open() : nullptr, parent) {
    if (m_backend && !InWaylandSession())
        return;
    PortalShortcuts::Ask(bus, this, [this, bus](bool answers) {
        if (answers)
            UseBackend(std::make_unique<PortalShortcuts>(bus));
    });
}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<ShortcutBackend> backend, QObject* parent)
    : QObject(parent), m_texts(new ShortcutTexts(this)), m_present{int(DesktopCommand::TranslateSelection),
                                                                   int(DesktopCommand::TranslateClipboard),
                                                                   int(DesktopCommand::ShowWindow)} {
    if (backend)
        UseBackend(std::move(backend));
}

// The keys given so far go to the new backend; the old one lets its keys go as it ends.
void GlobalShortcuts::UseBackend(std::unique_ptr<ShortcutBackend> backend) {
    m_backend = std::move(backend);
    connect(m_backend.get(), &ShortcutBackend::activated, this, &GlobalShortcuts::activated);
    connect(m_backend.get(), &ShortcutBackend::statusChanged, this, &GlobalShortcuts::statusChanged);
    if (m_applied)
        Apply(m_keys);
    else
        emit statusChanged();
}

GlobalShortcuts::~GlobalShortcuts() = default;

QList<DesktopCommand> GlobalShortcuts::Commands() {
    return {DesktopCommand::TranslateSelection, DesktopCommand::TranslateClipboard,
            DesktopCommand::ShowWindow, DesktopCommand::ReadScreen, DesktopCommand::SpeakSelection};
}

void GlobalShortcuts::SetPresent(DesktopCommand command, bool present) {
    if (present == IsPresent(command))
        return;
    if (present)
        m_present.insert(int(command));
    else
        m_present.remove(int(command));
    // Before the first Apply there is nothing to bind again: a portal would be asked for no keys.
    if (m_applied)
        Apply(m_keys);
}

void GlobalShortcuts::Apply(const ShortcutKeys& keys) {
    m_keys = keys;
    m_applied = true;
    if (!m_backend) {
        emit statusChanged();
        return;
    }
    QList<ShortcutBinding> bindings;
    for (const DesktopCommand command : Commands())
        if (IsPresent(command))
            bindings.append({command,
                             QKeySequence::fromString(keys.Key(int(command)), QKeySequence::PortableText),
                             m_texts->CommandName(command)});
    m_backend->Bind(bindings);
}

ShortcutStatus GlobalShortcuts::Status(DesktopCommand command) const {
    if (!IsPresent(command) || m_keys.Key(int(command)).isEmpty())
        return {};
    if (!m_backend)
        return {ShortcutState::Unsupported, {}};
    return m_backend->Status(command);
}

QStringList GlobalShortcuts::Problems() const {
    QStringList problems;
    for (const DesktopCommand command : Commands()) {
        const ShortcutStatus status = Status(command);
        if (status.state == ShortcutState::HeldByOther || status.state == ShortcutState::Refused ||
            status.state == ShortcutState::Invalid)
            problems << m_texts->Message(QStringLiteral("strShortcutNote"))
                            .arg(m_keys.Key(int(command)), m_texts->CommandName(command),
                                 m_texts->StatusText(status));
    }
    return problems;
}
