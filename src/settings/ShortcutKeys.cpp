/*
 * Keeps the shortcut keys as a list parallel to Names(): the same index picks the value name in
 * the file and its key text. The constructor fills in the defaults, Load puts stored values over
 * them, and Entries turns the list back into entries for the caller to write.
 */
#include "settings/ShortcutKeys.h"

namespace {
const QString Shortcuts = QStringLiteral("Shortcuts");
// Tells a key that is missing from one that is stored empty (turned off).
const QString Missing = QStringLiteral("\x01");
} // namespace

const QStringList& ShortcutKeys::Names() {
    static const QStringList names{QStringLiteral("TranslateSelection"), QStringLiteral("TranslateClipboard"),
                                   QStringLiteral("ShowWindow"), QStringLiteral("ReadScreen"),
                                   QStringLiteral("SpeakSelection")};
    return names;
}

ShortcutKeys::ShortcutKeys() : m_keys(Names().size()) {
    // Index 0 is TranslateSelection in Names(), so a new order of the names has to be matched
    // here.
    m_keys[0] = QString::fromLatin1(DefaultTranslateSelection);
}

ShortcutKeys ShortcutKeys::Load(const QString& fileName) {
    ShortcutKeys keys;
    const ProfileFile file(fileName);
    for (int i = 0; i < Names().size(); ++i) {
        const QString value = file.ReadString(Shortcuts, Names()[i], Missing);
        // A key stored empty does replace the default, so a shortcut that was turned off stays
        // off.
        if (value != Missing)
            keys.m_keys[i] = value.trimmed();
    }
    return keys;
}

QList<ProfileFile::Entry> ShortcutKeys::Entries() const {
    QList<ProfileFile::Entry> entries;
    for (int i = 0; i < Names().size(); ++i)
        entries.append({Shortcuts, Names()[i], m_keys[i].trimmed()});
    return entries;
}

void ShortcutKeys::SetKey(int index, const QString& key) {
    if (index >= 0 && index < m_keys.size())
        m_keys[index] = key.trimmed();
}
