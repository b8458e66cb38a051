/*
 * Adds a font family with the current language's letters to the end of a form's font. The
 * language's families are tried in order against fontconfig and the first hit wins. Two function
 * statics carry state between calls: the answers so far, and the families added so far.
 */
#include "platform/InterfaceFont.h"

#include "platform/InterfaceLanguage.h"

#include <QHash>

#include <fontconfig/fontconfig.h>

namespace {

// Fontconfig answers every request with its best match; only a match of the same family counts.
bool Installed(const QString& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* matched = nullptr;
    // `matched` points into `match`, so it is compared before that pattern is destroyed.
    const bool same =
        match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        QString::fromUtf8(reinterpret_cast<const char*>(matched)).compare(family, Qt::CaseInsensitive) == 0;
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return same;
}

} // namespace

QString InterfaceFont::FirstInstalled(const QStringList& families) {
    // An answer holds until the program ends: a font installed after its family was asked for goes
    // unnoticed.
    static QHash<QString, bool> known;
    for (const QString& family : families) {
        auto found = known.constFind(family);
        if (found == known.constEnd())
            found = known.insert(family, Installed(family));
        if (*found)
            return family;
    }
    return QString();
}

// A font may come back after a change of language: the letters of the language before go.
QFont InterfaceFont::WithLanguageLetters(const QFont& font) {
    // Holds the families added by earlier calls, so a font coming back after several language
    // changes loses whichever of them it carries.
    static QStringList prepended;
    const QString letters = FirstInstalled(InterfaceLanguage::Current().fonts);
    QFont result = font;
    QStringList families = font.families();
    for (const QString& family : std::as_const(prepended))
        families.removeAll(family);
    if (!letters.isEmpty()) {
        families.append(letters);
        if (!prepended.contains(letters))
            prepended.append(letters);
    }
    result.setFamilies(families);
    return result;
}
