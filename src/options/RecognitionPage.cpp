/*
 * Lets the user choose the languages to read and whether to translate at once, and records the
 * choice only when it differs from what was loaded. Load keeps the stored options in m_loaded and
 * shows them; Shown reads the controls back, and Save compares the two. The combo box is mapped to
 * the enum by position, so Entries and the texts added in Caption must stay in the same order.
 * Caption can run at any time, as it refills the box and keeps the selected row.
 */
#include "options/RecognitionPage.h"

#include "langres/SMLMsgLangRes.h"
#include "options/RecognitionPageTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

const QString LanguageFile = QStringLiteral("English.ini");

using Languages = RecognitionOptions::Languages;
// The combo box's entries, in this order.
const Languages Entries[] = {Languages::Both, Languages::Arabic, Languages::English};

} // namespace

// The message list holds the English text for each name that Message is asked for here. The
// component is fully set up and active before Caption runs, since Caption takes every visible text
// from it.
RecognitionPage::RecognitionPage(QWidget* parent)
    : OptionsPage(parent), labRecognitionLanguages(new QLabel(this)),
      cmbRecognitionLanguages(new QComboBox(this)), chkTranslateAtOnce(new QCheckBox(this)),
      m_texts(new RecognitionPageTexts(this)), m_messages(new TsmlMsgLangRes(m_texts)) {
    // No name of its own: the dialog's language component would caption it from the dialog's section.
    labRecognitionLanguages->setObjectName(QStringLiteral("labRecognitionLanguages"));
    cmbRecognitionLanguages->setObjectName(QStringLiteral("cmbRecognitionLanguages"));
    chkTranslateAtOnce->setObjectName(QStringLiteral("chkTranslateAtOnce"));
    // As the dialog's other pages place their controls.
    labRecognitionLanguages->setGeometry(16, 20, 400, 17);
    cmbRecognitionLanguages->setGeometry(16, 42, 240, 24);
    chkTranslateAtOnce->setGeometry(16, 84, 400, 22);
    labRecognitionLanguages->setBuddy(cmbRecognitionLanguages);
    m_messages->setObjectName(QStringLiteral("smlRecognitionMessages"));
    m_messages->setLangFileName(LanguageFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(
        {QStringLiteral("strRecognitionTab=Pictures"),
         QStringLiteral("strRecognitionLanguages=&Text in pictures and on the screen is in :"),
         QStringLiteral("strLanguagesBoth=Arabic and English"), QStringLiteral("strLanguagesArabic=Arabic"),
         QStringLiteral("strLanguagesEnglish=English"),
         QStringLiteral("strTranslateAtOnce=Translate the text &read at once")});
    m_messages->setActive(true);
    Caption();
}

RecognitionPage::~RecognitionPage() = default;

QString RecognitionPage::Message(const QString& name) const {
    return m_messages->Message(name);
}

void RecognitionPage::SetLangFileName(const QString& langFile) {
    m_messages->setLangFileName(langFile);
    Caption();
}

// Reads the selected row first because clear() drops it to -1. With row 2 chosen, the refilled box
// is set back to 2; with nothing chosen, -1 becomes 0.
void RecognitionPage::Caption() {
    const int chosen = cmbRecognitionLanguages->currentIndex();
    labRecognitionLanguages->setText(Message(QStringLiteral("strRecognitionLanguages")));
    cmbRecognitionLanguages->clear();
    cmbRecognitionLanguages->addItems({Message(QStringLiteral("strLanguagesBoth")),
                                       Message(QStringLiteral("strLanguagesArabic")),
                                       Message(QStringLiteral("strLanguagesEnglish"))});
    cmbRecognitionLanguages->setCurrentIndex(std::max(chosen, 0));
    chkTranslateAtOnce->setText(Message(QStringLiteral("strTranslateAtOnce")));
}

// Looks the value up in Entries to find its row; a value that is not listed there would leave the
// selection as it was.
void RecognitionPage::Show(const RecognitionOptions& options) {
    for (int i = 0; i < int(std::size(Entries)); ++i)
        if (Entries[i] == options.ReadLanguages)
            cmbRecognitionLanguages->setCurrentIndex(i);
    chkTranslateAtOnce->setChecked(options.TranslateAtOnce);
}

void RecognitionPage::Load(const TParams&, const SettingsFile& settings) {
    m_loaded = RecognitionSettings(settings.fileName()).Load();
    Show(m_loaded);
}

RecognitionOptions RecognitionPage::Shown() const {
    RecognitionOptions shown;
    // The clamp keeps the index inside the three Entries: -1, for no selection, reads as row 0,
    // both languages. A fourth entry would need a higher upper bound.
    shown.ReadLanguages = Entries[std::clamp(cmbRecognitionLanguages->currentIndex(), 0, 2)];
    shown.TranslateAtOnce = chkTranslateAtOnce->isChecked();
    return shown;
}

// Compared with the loaded options, not with the defaults: if Arabic was loaded and Default is
// pressed, Shown gives both languages, which differs and is recorded.
void RecognitionPage::Save(SettingsFile::Options& options) const {
    if (Shown() != m_loaded)
        options.Recognition = Shown();
}

void RecognitionPage::Reset() {
    Show(RecognitionOptions());
}
