#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <optional>

// A custom shortcut of GNOME's own (Settings → Keyboard → Custom Shortcuts) that runs
// `zarnovel --selection`: what a GNOME without the shortcuts portal (before 48, on Wayland)
// offers. It is added to the user's list of custom shortcuts, never in place of them, and is
// updated in place when it is there already. gsettings runs with an argument list, no shell.
class GnomeCustomShortcut {
public:
    static constexpr char Path[] =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/zarnovel/";
    static constexpr char Command[] = "zarnovel --selection";

    struct Outcome {
        enum class Result { Added, Updated, NoGnome, Failed };
        Result result = Result::Failed;
        int kept = 0;  // the user's other custom shortcuts, all kept
        QString cause; // what gsettings said when it failed
    };

    // `name` is what GNOME's settings show for it.
    static Outcome Add(const QKeySequence& key, const QString& name);

    // GNOME's accelerator text: "<Control><Alt>e".
    static QString Binding(const QKeySequence& key);
    // The paths of a GVariant string array as gsettings prints it ("@as []", "['/a/', '/b/']");
    // nothing when the text is not one.
    static std::optional<QStringList> ParseList(const QString& text);
    static QString ListText(const QStringList& paths);
};
