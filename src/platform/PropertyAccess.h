#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QObject;

// Published properties by name, as the Windows run-time type information gave them. Names are
// compared without regard to case. A name is found in one of two places:
// - the table of Windows names that Qt spells differently (PropertyAccess.cpp): "Caption" (text
//   of buttons, check boxes, radio buttons and labels, title of a group box, tab text of a page
//   in a tab widget, window title of a form), "Hint" (a widget's tool tip), "TextHint" (the
//   placeholder text of a line edit), "Items" (entries of a combo box or list widget) and
//   "Tabs" (texts of a tab bar; a tab widget has no "Tabs": its texts are its pages' captions);
// - the object's Qt properties (text, toolTip, placeholderText, font, ...). "Font" needs no table
//   entry: every widget has the Qt property "font".
// Texts are Unicode throughout: no code page lies between a property and the language file.
namespace PropertyAccess {

bool HasProperty(const QObject* component, const QString& name);

// A text property; the empty text when the name is no text property of the component.
QString ReadText(const QObject* component, const QString& name);
// Does nothing when the name is no text property of the component.
void WriteText(QObject* component, const QString& name, const QString& text);

// A string-list property: its number of lines, or nothing when the name holds no string list.
std::optional<int> LineCount(const QObject* component, const QString& name);
QString ReadLine(const QObject* component, const QString& name, int index);
void WriteLine(QObject* component, const QString& name, int index, const QString& text);

// A font property: the font, or nothing when the name holds no font.
std::optional<QFont> ReadFont(const QObject* component, const QString& name);
void WriteFont(QObject* component, const QString& name, const QFont& font);

} // namespace PropertyAccess
