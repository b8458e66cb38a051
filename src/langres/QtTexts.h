#pragma once

#include <QString>

// Qt's own texts (the standard buttons of a message box, the panes' context menu, the file and
// print dialogs) in the interface's language, from Qt's translations (Debian's
// qt6-translations-l10n, qtbase_<language>.qm). English needs none.
namespace QtTexts {

// `language` is a language code such as "ar" or "en". False when Qt has no translation for it
// here; Qt's texts are English then. A later call replaces what an earlier one installed.
bool Apply(const QString& language);

} // namespace QtTexts
