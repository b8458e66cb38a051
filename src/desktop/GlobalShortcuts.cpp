#include "desktop/GlobalShortcuts.h"

#include "desktop/PortalShortcuts.h"
#include "desktop/ShortcutTexts.h"
#include "desktop/X11KeyGrab.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace {

// Under XWayland a grab sees only the keys pressed in X windows: there the portal comes first.
std::unique_ptr<ShortcutBackend> ChooseBackend() {
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (x11 && !wayland)
        if (std::unique_ptr<X11KeyGrab> grab = X11KeyGrab::Open())
            return grab;
    if (PortalShortcuts::Answers(QDBusConnection::sessionBus()))
        return std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus());
    if (x11 && wayland)
        return X11KeyGrab::Open();
    return nullptr;
}

} // namespace

GlobalShortcuts::GlobalShortcuts(QObject* parent) : GlobalShortcuts(ChooseBackend(), parent) {}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<ShortcutBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)),
      m_texts(new ShortcutTexts(this)), m_present{int(DesktopCommand::TranslateSelection),
                                                  int(DesktopCommand::TranslateClipboard),
                                                  int(DesktopCommand::ShowWindow)} {
    if (m_backend) {
        connect(m_backend.get(), &ShortcutBackend::activated, this, &GlobalShortcuts::activated);
        connect(m_backend.get(), &ShortcutBackend::statusChanged, this, &GlobalShortcuts::statusChanged);
    }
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
