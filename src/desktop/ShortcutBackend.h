#pragma once

#include "desktop/DesktopCommand.h"
#include "desktop/ShortcutBinding.h"

#include <QList>
#include <QObject>

// One way of getting a key pressed anywhere on the desktop: a grab of our own on X11, the XDG
// portal elsewhere. Bind replaces every earlier binding.
class ShortcutBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString Name() const = 0;
    virtual void Bind(const QList<ShortcutBinding>& bindings) = 0;
    virtual ShortcutStatus Status(DesktopCommand command) const = 0;

signals:
    void activated(DesktopCommand command);
    // A status changed, also one that arrives later (the desktop's answer).
    void statusChanged();
};
