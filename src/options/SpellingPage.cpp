/*
 * Shows and collects the options of the writing aids, and tells which spelling dictionaries are
 * missing. Load and Reset go through Show, which sets the controls; Save reads them straight back
 * into the dialog's options. ShowMissing derives the enabled state of the two English buttons and
 * the warning label from the controls and the dictionary folders, so it has to run after a change
 * of controls or of language.
 */
#include "options/SpellingPage.h"

#include "spelling/SpellDictionaries.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The English texts; the language file may give others.
const QStringList Defaults{
    QStringLiteral("strSpellingTitle=Spelling"),
    QStringLiteral("strSpellingOn=Check the spelling of the source text"),
    QStringLiteral("strSpellingAmerican=American English (color, center)"),
    QStringLiteral("strSpellingBritish=British English (colour, centre)"),
    QStringLiteral("strSpellingMissing=%1 words are not checked: install the Debian package %2."),
    QStringLiteral("strSpellingEnglish=English"),
    QStringLiteral("strSpellingArabic=Arabic"),
    QStringLiteral("strLatinLettersOn=Show the Arabic text in Latin letters under the result (approximate)"),
};
} // namespace

TdmSpellingPage::TdmSpellingPage(QObject* parent)
    : DataModule(parent), m_texts(this, QStringLiteral("smlSpellingTexts"), Defaults) {
    setObjectName(QStringLiteral("dmSpellingPage"));
}

SpellingPage::SpellingPage(QWidget* parent)
    : OptionsPage(parent), m_texts(new TdmSpellingPage(this)), chkSpelling(new QCheckBox(this)),
      rbAmerican(new QRadioButton(this)), rbBritish(new QRadioButton(this)),
      labSpellingMissing(new QLabel(this)), chkLatinLetters(new QCheckBox(this)) {
    setObjectName(QStringLiteral("tsSpelling"));
    chkSpelling->setObjectName(QStringLiteral("chkSpelling"));
    rbAmerican->setObjectName(QStringLiteral("rbSpellingAmerican"));
    rbBritish->setObjectName(QStringLiteral("rbSpellingBritish"));
    labSpellingMissing->setObjectName(QStringLiteral("labSpellingMissing"));
    labSpellingMissing->setWordWrap(true);
    chkLatinLetters->setObjectName(QStringLiteral("chkLatinLetters"));
    ApplyTexts();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkSpelling);
    layout->addWidget(rbAmerican);
    layout->addWidget(rbBritish);
    layout->addWidget(labSpellingMissing);
    layout->addSpacing(12);
    layout->addWidget(chkLatinLetters);
    layout->addStretch();
    // American needs no connection: the two radio buttons share a parent and exclude each other,
    // so picking American unchecks British, and that emits toggled as well. The casts give the
    // list one element type, as a check box and a radio button are different classes.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(chkSpelling), static_cast<QAbstractButton*>(rbBritish)})
        connect(button, &QAbstractButton::toggled, this, &SpellingPage::ShowMissing);
    // Nothing is checked yet and no signal has come, so this first call disables both English
    // buttons and hides the label.
    ShowMissing();
}

QStringList SpellingPage::ControlNames() {
    // These must stay equal to the object names set in the constructor. The options dialog has its
    // form component ignore them; a control left out would be captioned by that component as well
    // as by ApplyTexts.
    return {QStringLiteral("tsSpelling"),         QStringLiteral("chkSpelling"),
            QStringLiteral("rbSpellingAmerican"), QStringLiteral("rbSpellingBritish"),
            QStringLiteral("labSpellingMissing"), QStringLiteral("chkLatinLetters")};
}

void SpellingPage::SetLangFileName(const QString& langFile) {
    m_texts->SetLangFileName(langFile);
    ApplyTexts();
    // ApplyTexts leaves the warning label alone, as its text is composed; it is built anew here in
    // the new language.
    ShowMissing();
}

void SpellingPage::ApplyTexts() {
    chkSpelling->setText(m_texts->Text(QStringLiteral("strSpellingOn")));
    rbAmerican->setText(m_texts->Text(QStringLiteral("strSpellingAmerican")));
    rbBritish->setText(m_texts->Text(QStringLiteral("strSpellingBritish")));
    chkLatinLetters->setText(m_texts->Text(QStringLiteral("strLatinLettersOn")));
}

QString SpellingPage::Title() const {
    return m_texts->Text(QStringLiteral("strSpellingTitle"));
}

void SpellingPage::Load(const TParams&, const SettingsFile& settings) {
    Show(WritingSettings(settings.fileName()).Load());
}

void SpellingPage::Save(SettingsFile::Options& options) const {
    // The values go in by position: spelling, British, Latin letters. The variant is stored even
    // while spelling is off, since a disabled radio button keeps its check.
    options.Writing = WritingSettings::Options{chkSpelling->isChecked(), rbBritish->isChecked(),
                                               chkLatinLetters->isChecked()};
}

void SpellingPage::Reset() {
    Show(WritingSettings::Options());
}

void SpellingPage::Show(const WritingSettings::Options& options) {
    chkSpelling->setChecked(options.spelling);
    (options.british ? rbBritish : rbAmerican)->setChecked(true);
    chkLatinLetters->setChecked(options.transliteration);
    // Called outright because setChecked emits toggled only on a change: options equal to those
    // shown would otherwise leave the label as it was, even if a dictionary had been installed
    // since.
    ShowMissing();
}

// One line for each language whose dictionary no folder holds.
void SpellingPage::ShowMissing() {
    rbAmerican->setEnabled(chkSpelling->isChecked());
    rbBritish->setEnabled(chkSpelling->isChecked());
    QStringList lines;
    const QStringList folders = SpellDictionaries::DefaultFolders();
    // The English dictionary follows the British button, so switching the variant can make the
    // warning appear or go; the Arabic one is looked for in either case.
    const QList<std::pair<QString, QString>> languages{
        {QStringLiteral("strSpellingEnglish"), SpellDictionaries::EnglishName(rbBritish->isChecked())},
        {QStringLiteral("strSpellingArabic"), SpellDictionaries::ArabicName()}};
    for (const auto& [language, name] : languages)
        if (SpellDictionaries::Find(folders, name).isEmpty())
            lines << m_texts->Text(QStringLiteral("strSpellingMissing"))
                         .arg(m_texts->Text(language), SpellDictionaries::PackageOf(name));
    labSpellingMissing->setText(lines.join(QLatin1Char('\n')));
    // With spelling off a missing dictionary does not matter, so the label stays hidden even
    // though its text is filled.
    labSpellingMissing->setVisible(chkSpelling->isChecked() && !lines.isEmpty());
}
