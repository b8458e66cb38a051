#pragma once

#include "core/ProfileFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The keys of the global shortcuts (section "Shortcuts"), each in Qt's portable text such as
// "Ctrl+Alt+E"; an empty key is a shortcut that is off. A key missing from the file keeps its
// default: Translate selection is on Ctrl+Alt+E, the others are off until the user sets them.
class ShortcutKeys {
public:
    // The value names, in the order of the desktop's commands.
    static const QStringList& Names();
    static constexpr char DefaultTranslateSelection[] = "Ctrl+Alt+E";

    ShortcutKeys();

    static ShortcutKeys Load(const QString& fileName);
    QList<ProfileFile::Entry> Entries() const;

    QString Key(int index) const { return m_keys.value(index); }
    void SetKey(int index, const QString& key);

    bool operator==(const ShortcutKeys&) const = default;

private:
    QStringList m_keys;
};
