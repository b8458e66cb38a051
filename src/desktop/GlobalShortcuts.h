#pragma once

#include "desktop/DesktopCommand.h"
#include "desktop/ShortcutBinding.h"
#include "settings/ShortcutKeys.h"

#include <QObject>
#include <QSet>

#include <memory>

class ShortcutBackend;
class ShortcutTexts;

// The global shortcuts of the desktop session: the keys of Zarnovel.ini bound through the backend
// this desktop has, chosen at run time, and each press told as activated(command). A command
// that is not there (its engine is missing) gets no key; Read text from screen and Speak
// selection are not there until their owner says so.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    // The X11 key grab where the program runs on X11, the portal where the session bus answers
    // it, else none (the Shortcuts page then offers GNOME's custom shortcut).
    explicit GlobalShortcuts(QObject* parent = nullptr);
    // The given backend; null is a desktop with none.
    explicit GlobalShortcuts(std::unique_ptr<ShortcutBackend> backend, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    static QList<DesktopCommand> Commands();

    bool HasBackend() const { return m_backend != nullptr; }
    void SetPresent(DesktopCommand command, bool present);
    bool IsPresent(DesktopCommand command) const { return m_present.contains(int(command)); }

    // Binds the keys of the present commands, replacing the earlier ones.
    void Apply(const ShortcutKeys& keys);
    const ShortcutKeys& Keys() const { return m_keys; }
    ShortcutStatus Status(DesktopCommand command) const;
    // One line for each key that is set but does not work, to be told to the user.
    QStringList Problems() const;

    ShortcutTexts& Texts() { return *m_texts; }

signals:
    void activated(DesktopCommand command);
    void statusChanged();

private:
    std::unique_ptr<ShortcutBackend> m_backend;
    ShortcutTexts* m_texts;
    ShortcutKeys m_keys;
    QSet<int> m_present;
    bool m_applied = false;
};
