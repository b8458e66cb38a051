#pragma once

#include "desktop/ShortcutBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QVariantMap>

#include <functional>

// Global shortcuts through the XDG desktop portal (KDE Plasma 5.27 and later, GNOME 48 and
// later): a session of ours in which the desktop binds the keys, asking the user to confirm them
// (or to choose others), and tells each press with Activated. A new Bind closes the old session
// and opens another, as a portal binds a session's shortcuts once.
class PortalShortcuts : public ShortcutBackend {
    Q_OBJECT
public:
    explicit PortalShortcuts(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalShortcuts() override;

    // Asks whether a portal on `bus` offers global shortcuts, without waiting: `answered` gets
    // the answer once, in `context`'s thread; false also when it did not come in time.
    static void Ask(const QDBusConnection& bus, QObject* context, std::function<void(bool)> answered);

    QString Name() const override { return QStringLiteral("portal"); }
    void Bind(const QList<ShortcutBinding>& bindings) override;
    ShortcutStatus Status(DesktopCommand command) const override;

    // The portal's name of a command's shortcut, and its trigger text ("CTRL+ALT+e").
    static QString ShortcutId(DesktopCommand command);
    static QString Trigger(const QKeySequence& key);

private slots:
    void SessionCreated(uint response, const QVariantMap& results, const QDBusMessage& message);
    void ShortcutsBound(uint response, const QVariantMap& results);
    void ShortcutActivated(const QDBusMessage& message);
    void ShortcutsChanged(const QDBusMessage& message);

private:
    // Calls a portal method that answers through a Request object, whose Response goes to `slot`.
    void Request(const QString& method, QList<QVariant> arguments, const char* slot);
    void CloseSession();
    // A signal of the portal about the session that is open now.
    bool FromSession(const QDBusMessage& message) const;
    void SetAll(ShortcutState state, const QString& detail = {});
    void ShowTriggers(const QHash<QString, QString>& triggers);
    QString RequestPath(const QString& token) const;

    QDBusConnection m_bus;
    QList<ShortcutBinding> m_bindings;
    QHash<int, ShortcutStatus> m_status;
    QString m_portal; // the portal's unique name on the bus
    QString m_session;
    QString m_request; // the Request object whose answer is awaited
    int m_tokens = 0;
};
