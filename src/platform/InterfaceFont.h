#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The interface font with the letters of the chosen language: the first of the language's
// font families that the desktop has (asked of fontconfig by name, one family at a time) stands
// after the form's own family, which keeps the Latin letters and the line height the forms are
// described for; Qt takes each letter the first family lacks from the next one.
namespace InterfaceFont {

// The first of `families` that fontconfig has under that very name; empty when none.
QString FirstInstalled(const QStringList& families);

// `font` with the chosen language's letters, never smaller than the size the form gave it.
QFont WithLanguageLetters(const QFont& font);

} // namespace InterfaceFont
