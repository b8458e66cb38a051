#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The language the windows speak: its file, its writing direction and the digits they show
// numbers with. The language file describes itself in its section "Language": Name (the
// language's own name), Direction (RightToLeft or LeftToRight), Digits (the usual form,
// ArabicIndic or Western), QtTranslation (the base name of Qt's own translation, qtbase_ar) and
// Fonts (families with the language's letters, the first one the desktop has is taken).
//
// One choice holds for the whole application. Choosing sets the application's layout direction
// and Qt's translation, then sends every open window a language change, so each window takes
// the new texts at once.
namespace InterfaceLanguage {

enum class Digits { Usual, Western, ArabicIndic };

struct Description {
    QString path;
    QString name;
    bool rightToLeft = false;
    bool arabicIndicDigits = false;
    QString qtTranslation;
    QStringList fonts;
};

// What the file at `path` says of its language; an unreadable file describes English.
Description Read(const QString& path);

// Makes the file at `path` the interface language, with the digits chosen on the options page.
void Choose(const QString& path, Digits digits = Digits::Usual);
// The chosen language; before any choice, a left-to-right language with Western digits and no
// file.
const Description& Current();
QString File();
bool RightToLeft();

// Settings text of a digits choice and back: empty for the usual form.
QString DigitsName(Digits digits);
Digits DigitsFromName(const QString& name);

// True when the windows show Arabic-Indic digits.
bool ArabicIndicDigits();
// The digits of `text` in the form the user chose; nothing else changes. For numbers the
// windows show, never for what is stored or what a program reads.
QString Shown(const QString& text);
QString Number(qlonglong value);
// The locale a number box shows and reads its numbers in.
QLocale NumberLocale();

// A left-to-right text (a shortcut, a Latin name) kept in its own order inside a caption of a
// right-to-left language; unchanged in a left-to-right one.
QString Isolated(const QString& text);

} // namespace InterfaceLanguage
