/*
 * Keeps one process-wide choice of language and digits, and answers what the windows ask about it.
 * Choosing reads the language file into that choice, swaps Qt's translator, sets the layout
 * direction and then notifies the top-level widgets. The number and text helpers read the choice
 * afresh on each call, so text made before a change has to be made again by the window that shows
 * it.
 */
#include "platform/InterfaceLanguage.h"

#include "core/ProfileFile.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace {

const QString Section = QStringLiteral("Language");
const QString ArabicIndic = QStringLiteral("ArabicIndic");
const QString Western = QStringLiteral("Western");
const QChar LeftToRightIsolate(0x2066);
const QChar PopDirectionalIsolate(0x2069);

struct Choice {
    InterfaceLanguage::Description language;
    InterfaceLanguage::Digits digits = InterfaceLanguage::Digits::Usual;
    QTranslator* qtTexts = nullptr;
};

// Built on first use, so the queries also work before a language is chosen; they then see the
// defaults of `Choice`.
Choice& Chosen() {
    static Choice choice;
    return choice;
}

bool ArabicIndicShown() {
    const Choice& choice = Chosen();
    // The user's digits win over the language's: Western chosen with an Arabic-Indic language
    // gives false here.
    if (choice.digits == InterfaceLanguage::Digits::Usual)
        return choice.language.arabicIndicDigits;
    return choice.digits == InterfaceLanguage::Digits::ArabicIndic;
}

QLocale DigitsLocale() {
    QLocale locale = ArabicIndicShown() ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c();
    // Without this, a number could be shown with separators between its thousands.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Qt's own texts (standard buttons, the panes' context menu, the file dialog) in the language;
// a language without them keeps Qt's English.
void LoadQtTexts(const QString& baseName) {
    Choice& choice = Chosen();
    // The old translator leaves the application before it is deleted, and the pointer is cleared
    // so that a language without Qt texts does not find it again.
    if (choice.qtTexts) {
        QCoreApplication::removeTranslator(choice.qtTexts);
        delete choice.qtTexts;
        choice.qtTexts = nullptr;
    }
    if (baseName.isEmpty())
        return;
    auto* translator = new QTranslator(qApp);
    if (translator->load(baseName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        // Only an installed translator is remembered; one that fails to load is deleted at once.
        choice.qtTexts = translator;
    } else {
        delete translator;
    }
}

// At once, not through the event queue: each window shows the new language before the call
// returns.
void TellOpenWindows() {
    QEvent change(QEvent::LanguageChange);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        QCoreApplication::sendEvent(window, &change);
}

} // namespace

InterfaceLanguage::Description InterfaceLanguage::Read(const QString& path) {
    const ProfileFile file(path);
    // A key that is missing reads as empty text, which matches neither comparison below, so
    // direction and digits fall back to false. `path` is set even when the file cannot be read.
    Description description;
    description.path = path;
    description.name = file.ReadString(Section, QStringLiteral("Name"));
    description.rightToLeft =
        file.ReadString(Section, QStringLiteral("Direction")).compare(u"RightToLeft", Qt::CaseInsensitive) ==
        0;
    description.arabicIndicDigits =
        file.ReadString(Section, QStringLiteral("Digits")).compare(ArabicIndic, Qt::CaseInsensitive) == 0;
    description.qtTranslation = file.ReadString(Section, QStringLiteral("QtTranslation"));
    // Empty entries are dropped: "A, ,B" gives the two families A and B.
    for (const QString& family : file.ReadString(Section, QStringLiteral("Fonts")).split(QLatin1Char(',')))
        if (!family.trimmed().isEmpty())
            description.fonts.append(family.trimmed());
    return description;
}

void InterfaceLanguage::Choose(const QString& path, Digits digits) {
    Choice& choice = Chosen();
    // The choice is stored before anything is announced, because windows handling the change ask
    // for the new language through the functions below.
    choice.language = Read(path);
    choice.digits = digits;
    LoadQtTexts(choice.language.qtTranslation);
    QGuiApplication::setLayoutDirection(choice.language.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    TellOpenWindows();
}

const InterfaceLanguage::Description& InterfaceLanguage::Current() {
    return Chosen().language;
}

QString InterfaceLanguage::File() {
    return Current().path;
}

bool InterfaceLanguage::RightToLeft() {
    return Current().rightToLeft;
}

QString InterfaceLanguage::DigitsName(Digits digits) {
    switch (digits) {
    case Digits::Usual:
        break;
    case Digits::Western:
        return Western;
    case Digits::ArabicIndic:
        return ArabicIndic;
    }
    return QString();
}

// Letter case is ignored, and any unknown or empty name means the usual form, so a damaged setting
// still gives a valid choice.
InterfaceLanguage::Digits InterfaceLanguage::DigitsFromName(const QString& name) {
    if (name.compare(Western, Qt::CaseInsensitive) == 0)
        return Digits::Western;
    if (name.compare(ArabicIndic, Qt::CaseInsensitive) == 0)
        return Digits::ArabicIndic;
    return Digits::Usual;
}

bool InterfaceLanguage::ArabicIndicDigits() {
    return ArabicIndicShown();
}

QString InterfaceLanguage::Shown(const QString& text) {
    if (!ArabicIndicShown())
        return text;
    const QString zero = DigitsLocale().zeroDigit();
    QString shown = text;
    // Digits are shifted by their distance from zero: "7" is 7 after "0", so with the Arabic-Indic
    // zero U+0660 it becomes U+0667. The text keeps its length.
    for (QChar& character : shown)
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
            character = QChar(zero.at(0).unicode() + (character.unicode() - '0'));
    return shown;
}

QString InterfaceLanguage::Number(qlonglong value) {
    return DigitsLocale().toString(value);
}

QLocale InterfaceLanguage::NumberLocale() {
    return DigitsLocale();
}

QString InterfaceLanguage::Isolated(const QString& text) {
    if (!RightToLeft() || text.isEmpty())
        return text;
    // The pair of invisible marks adds two characters, so the result is for display and does not
    // equal the text passed in.
    return LeftToRightIsolate + text + PopDirectionalIsolate;
}
