#pragma once

#include "desktop/ShortcutBackend.h"

#include <QByteArray>
#include <QHash>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols;

// Global shortcuts on X11: a passive grab of each key on the root window, over a connection of
// its own, so that a key works while every window of ours is hidden. Each key is grabbed with
// every combination of NumLock and CapsLock, which X counts as modifiers. A key another client
// holds already is reported as such, and its other variants are let go again.
class X11KeyGrab : public ShortcutBackend {
    Q_OBJECT
public:
    // Connects to `display` (empty: $DISPLAY); null when no X server answers.
    static std::unique_ptr<X11KeyGrab> Open(const QByteArray& display = {});
    ~X11KeyGrab() override;

    QString Name() const override { return QStringLiteral("X11"); }
    void Bind(const QList<ShortcutBinding>& bindings) override;
    ShortcutStatus Status(DesktopCommand command) const override;

    // The X keysym of a Qt key, 0 for a key that has none.
    static quint32 KeySym(int qtKey);
    // The X modifier mask of Qt's keyboard modifiers.
    static quint16 ModifierMask(Qt::KeyboardModifiers modifiers);

private:
    struct Grab {
        DesktopCommand command;
        quint8 keyCode;
        quint16 modifiers;
    };

    X11KeyGrab(xcb_connection_t* connection, quint32 root);
    ShortcutState GrabKey(const ShortcutBinding& binding);
    void UngrabAll();
    quint16 NumLockMask() const;
    void ReadEvents();
    void KeyPressed(quint8 keyCode, quint16 state);

    xcb_connection_t* m_connection;
    quint32 m_root;
    _XCBKeySymbols* m_symbols;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<ShortcutBinding> m_bindings;
    QList<Grab> m_grabs;
    QHash<int, ShortcutStatus> m_status;
    quint8 m_keyDown = 0; // the grabbed key held now: its repeats start nothing
};
