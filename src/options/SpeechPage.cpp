/*
 * Shows the speech options, collects them for saving and plays a sample of them. Load and Reset
 * hand options to Show, which sets the controls; Save and Sample read them back through Chosen, so
 * a sample uses the values on screen even before they are stored. SetLangFileName has to run once
 * for the controls to get their captions from the texts. The module and the speaker are made by
 * the first Sample that succeeds and kept for later ones.
 */
#include "options/SpeechPage.h"

#include "core/ModuleLoader.h"
#include "options/TdmSpeech.h"
#include "platform/Application.h"
#include "platform/Frame.h"
#include "speech/Speaker.h"
#include "speech/SpeechEngine.h"
#include "ui_SpeechPage.h"

SpeechPage::SpeechPage(QWidget* parent)
    : OptionsPage(parent), m_ui(std::make_unique<Ui::SpeechPage>()), m_texts(new TdmSpeech(this)) {
    // The controls stand in a frame of their own, which the dialog's language component does not
    // caption: their texts come from the section of Listen's texts.
    m_ui->setupUi(new Frame(this));
    m_ui->labSpeechSampleResult->hide();
    // The slider and the spin box drive each other. Qt emits valueChanged only on a real change,
    // so a slider moved to 160 sets the box to 160, the box's signal finds the slider already
    // there, and the round ends.
    connect(m_ui->trkSpeechRate, &QSlider::valueChanged, m_ui->spnSpeechRate, &QSpinBox::setValue);
    connect(m_ui->spnSpeechRate, &QSpinBox::valueChanged, m_ui->trkSpeechRate, &QSlider::setValue);
    connect(m_ui->btnSpeechSample, &QPushButton::clicked, this, &SpeechPage::Sample);
}

SpeechPage::~SpeechPage() {
    // The speaker has no parent and was given the engine that m_module loaded. Deleting it here,
    // before the members are destroyed, keeps the loader alive longer than its user. It is null
    // when no sample was played.
    delete m_speaker;
}

void SpeechPage::SetLangFileName(const QString& langFile) {
    m_texts->SetLangFileName(langFile);
    ApplyTexts();
}

QString SpeechPage::Title() const {
    return m_texts->Text(QStringLiteral("strSpeechPage"));
}

void SpeechPage::ApplyTexts() {
    m_ui->labSpeechRate->setText(m_texts->Text(QStringLiteral("strSpeechRate")));
    m_ui->labEnglishVoice->setText(m_texts->Text(QStringLiteral("strSpeechEnglishVoice")));
    m_ui->rbAmerican->setText(m_texts->Text(QStringLiteral("strSpeechAmerican")));
    m_ui->rbBritish->setText(m_texts->Text(QStringLiteral("strSpeechBritish")));
    m_ui->labArabicVoice->setText(m_texts->Text(QStringLiteral("strSpeechArabicVoice")));
    m_ui->btnSpeechSample->setText(m_texts->Text(QStringLiteral("strSpeechSample")));
    m_ui->trkSpeechRate->setAccessibleName(m_ui->labSpeechRate->text());
}

void SpeechPage::Load(const TParams&, const SettingsFile& settings) {
    Show(SpeechSettings(settings.fileName()).Load());
}

void SpeechPage::Save(SettingsFile::Options& options) const {
    options.Speech = Chosen();
}

void SpeechPage::Reset() {
    Show(SpeechSettings::Options());
}

QWidget* SpeechPage::Malformed(QString*) {
    return nullptr;
}

SpeechSettings::Options SpeechPage::Chosen() const {
    SpeechSettings::Options options;
    options.Rate = m_ui->spnSpeechRate->value();
    // Only rbBritish is asked, so American also holds when neither button is checked.
    options.Variant =
        m_ui->rbBritish->isChecked() ? SpeechSettings::English::British : SpeechSettings::English::American;
    return options;
}

void SpeechPage::Show(const SpeechSettings::Options& options) {
    m_ui->spnSpeechRate->setValue(options.Rate);
    (options.Variant == SpeechSettings::English::British ? m_ui->rbBritish : m_ui->rbAmerican)
        ->setChecked(true);
}

// Pressed again while it speaks, it stops. The engine's or the sound server's failure is told
// beside the button.
void SpeechPage::Sample() {
    if (m_speaker && m_speaker->IsSpeaking()) {
        m_speaker->Stop();
        return;
    }
    if (!m_speaker) {
        m_module = std::make_unique<ModuleLoader>(
            ModuleDescription{QStringLiteral("speech"), QStringLiteral("zarnovel"), {}},
            ModuleLoader::Folders(Application::ExeFolder()));
        SpeechEngine* engine = m_module->Load<SpeechEngine>();
        const QString problem = engine ? engine->Problem() : m_module->Failure()->detail;
        // An engine that did not load and one that reports a problem end alike: m_speaker stays
        // null and the button stays disabled, so this page does not try to load the module again.
        if (!problem.isEmpty()) {
            m_ui->labSpeechSampleResult->setText(
                m_texts->Text(QStringLiteral("strSpeechFailed")).arg(problem));
            m_ui->labSpeechSampleResult->show();
            m_ui->btnSpeechSample->setEnabled(false);
            return;
        }
        m_speaker = new Speaker(*engine);
        connect(m_speaker, &Speaker::finished, this, [this](bool, SpeechEnd end, const QString& message) {
            // This runs after good ends too: the label is then hidden, which also clears away the
            // failure of an earlier sample.
            m_ui->labSpeechSampleResult->setVisible(end == SpeechEnd::NoSound || end == SpeechEnd::Failed);
            const QString name = end == SpeechEnd::NoSound ? QStringLiteral("strNoSoundServer")
                                                           : QStringLiteral("strSpeechFailed");
            m_ui->labSpeechSampleResult->setText(m_texts->Text(name).arg(message));
        });
    }
    const SpeechSettings::Options chosen = Chosen();
    SpeechTuning tuning;
    tuning.rate = chosen.Rate;
    // The line break makes two paragraphs, English first and then Arabic; the voice name passed
    // here is the chosen English one.
    m_speaker->Speak(m_texts->Text(QStringLiteral("strSpeechSampleEnglish")) + QLatin1Char('\n') +
                         m_texts->Text(QStringLiteral("strSpeechSampleArabic")),
                     tuning, SpeechSettings::VoiceName(chosen.Variant));
}
