#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The XDG autostart entry that starts Zarnovel with the desktop session, in the tray:
// $XDG_CONFIG_HOME/autostart/ (by default ~/.config/autostart/) holds it while the option is on.
class Autostart {
public:
    static constexpr char TrayArgument[] = "--tray";

    static QString EntryPath();
    // The entry that starts `program` in the tray; its Exec line quoted as the desktop entry
    // format wants, whatever the program's path holds.
    static QByteArray Entry(const QString& program);
    // Writes the entry in one step (a reader never finds half of it) or removes it; nothing
    // happens when it is as wanted already. The cause when it could not.
    static std::optional<QString> Apply(bool on, const QString& program);
    static bool IsOn();
};
