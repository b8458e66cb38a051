/*
 * Reads panes or a given text aloud, and saves panes as sound, through one Speaker that Ready
 * creates on first use. Listen, SpeakText and SaveSound stop what is being read, load the settings
 * and pass text on; the Speaker's signals then come back through ShowState, Highlight and Ended.
 * m_speaking names the pane being read and is null for a text from SpeakText, so nothing is marked
 * for it. Once m_disabled is set it stays set, and Ready refuses from then on.
 */
#include "mainwindow/SpeechCommands.h"

#include "langres/CurrentLangFile.h"

#include "mainwindow/ModuleCommand.h"
#include "mainwindow/RichTextPane.h"
#include "options/TdmSpeech.h"
#include "speech/Speaker.h"
#include "speech/SpeechData.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechText.h"

#include <QFileDialog>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

namespace {
// Marks the window's own extra selection among those of others (the spelling's underlines).
constexpr int SpokenSentence = QTextFormat::UserProperty + 0x5e;

ModuleDescription SpeechModule() {
    return {QStringLiteral("speech"),
            QStringLiteral("zarnovel"),
            {{QStringLiteral("libespeak-ng.so.1"), QStringLiteral("libespeak-ng1")},
             {QStringLiteral("libpulse.so.0"), QStringLiteral("libpulse0")}}};
}

QList<QWidget*> Controls(const QList<SpeechCommands::PaneCommands>& panes) {
    QList<QWidget*> controls;
    for (const SpeechCommands::PaneCommands& commands : panes)
        controls << commands.listen << commands.save;
    return controls;
}
} // namespace

SpeechCommands::SpeechCommands(QWidget* window, const QList<PaneCommands>& panes, QStatusBar* bar,
                               const QString& settingsFile)
    : QObject(window), m_window(window), m_panes(panes), m_bar(bar), m_settingsFile(settingsFile),
      m_texts(new TdmSpeech(this)) {
    // Before the module command, which replaces the hints with the reason when the module is missing.
    ApplyLangFile(CurrentLangFile::Name());
    m_module = new ModuleCommand(SpeechModule(), QString(), m_texts->Text(QStringLiteral("strSpeechModule")),
                                 Controls(panes), bar, window);
    // Escape is the window's key only while it reads.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &SpeechCommands::Stop);
    for (const PaneCommands& commands : m_panes) {
        connect(commands.listen, &QToolButton::clicked, this, [this, pane = commands.pane] { Listen(pane); });
        connect(commands.save, &QToolButton::clicked, this,
                [this, pane = commands.pane] { SaveSound(pane); });
        // What is read is the text as it was: a change ends the reading.
        connect(commands.pane, &QTextEdit::textChanged, this, [this] {
            // Marking a sentence does not come here, because extra selections leave the document's
            // text alone. A change in any of the panes stops the reading, not only in the one
            // being read, but a text from SpeakText goes on, as m_speaking is null then.
            if (m_speaking)
                Stop();
        });
    }
    // The disabled signal raised here comes before a caller can have connected to it, so what the
    // start found must be asked for with Reason().
    if (!m_module->Reason().isEmpty())
        Disabled(m_module->Reason());
    else if (!SpeechData::Installed())
        DisableAll(m_texts->Text(QStringLiteral("strSpeechDataMissing")).arg(SpeechData::Package));
}

SpeechCommands::~SpeechCommands() {
    // The Speaker is created without a parent, so no other object deletes it. It is still null
    // when Ready never got as far as creating it.
    delete m_speaker;
}

// Named after the command: Qt's own "Save As" would be its translation, not the language file's.
QString SpeechCommands::RunSaveSoundDialog(QWidget* parent, const QString& title, const QString& filter) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool SpeechCommands::IsSpeaking() const {
    return m_speaker && m_speaker->IsSpeaking();
}

// The module is loaded here, on the first use; its engine then reads its voices.
bool SpeechCommands::Ready() {
    if (m_disabled)
        return false;
    if (m_speaker)
        return true;
    SpeechEngine* engine = m_module->Load<SpeechEngine>();
    if (!engine) {
        Disabled(m_module->Reason());
        return false;
    }
    // The module did load but its engine reports a problem, so the controls are switched off here
    // and no Speaker is made.
    if (!engine->Problem().isEmpty()) {
        DisableAll(m_texts->Text(QStringLiteral("strSpeechDataMissing")).arg(SpeechData::Package));
        return false;
    }
    m_speaker = new Speaker(*engine);
    connect(m_speaker, &Speaker::stateChanged, this, &SpeechCommands::ShowState);
    connect(m_speaker, &Speaker::sentence, this, &SpeechCommands::Highlight);
    connect(m_speaker, &Speaker::finished, this, &SpeechCommands::Ended);
    connect(m_speaker, &Speaker::audioStarted, this, &SpeechCommands::audioStarted);
    return true;
}

QString SpeechCommands::Reason() const {
    return m_disabled ? m_reason : QString();
}

// Records the reason and announces it, but leaves the buttons alone; DisableAll is the one that
// also switches them off.
void SpeechCommands::Disabled(const QString& reason) {
    m_disabled = true;
    m_reason = reason;
    emit disabled(reason);
}

void SpeechCommands::DisableAll(const QString& reason) {
    Disabled(reason);
    for (QWidget* control : Controls(m_panes)) {
        control->setEnabled(false);
        control->setToolTip(reason);
        control->setAccessibleDescription(reason);
    }
    if (m_bar)
        m_bar->showMessage(reason);
}

void SpeechCommands::Listen(RichTextPane* pane) {
    // Taken before Stop, which clears m_speaking. Listen on pane A while A is being read only
    // stops it; Listen on pane B stops A and goes on to read B.
    const bool again = m_speaking == pane;
    Stop();
    if (again || pane->IsBusy() || !Ready())
        return;
    // Loaded at each start, so that changed settings count from the next reading on.
    const SpeechSettings::Options options = SpeechSettings(m_settingsFile).Load();
    const QString voice = SpeechSettings::VoiceName(options.Variant);
    // The document's own positions, one for each paragraph's end, so that the marks fall where read.
    const QString text = pane->toPlainText();
    // The flag is tested first, so the text is no longer examined for this once the note has been
    // given.
    if (!m_vowelNoteTold && SpeechText::HasUnvowelledArabic(SpeechText::Paragraphs(text, voice))) {
        m_vowelNoteTold = true;
        Tell(m_texts->Text(QStringLiteral("strVowelNote")));
    }
    SpeechTuning tuning;
    tuning.rate = options.Rate;
    // Set before Speak, so that a signal raised during the start already finds its pane; taken
    // back when Speak refuses the text.
    m_speaking = pane;
    if (!m_speaker->Speak(text, tuning, voice))
        m_speaking = nullptr;
    else
        ShowState(true);
}

bool SpeechCommands::SpeakText(const QString& text) {
    Stop();
    if (!Ready())
        return false;
    const SpeechSettings::Options options = SpeechSettings(m_settingsFile).Load();
    SpeechTuning tuning;
    tuning.rate = options.Rate;
    return m_speaker->Speak(text, tuning, SpeechSettings::VoiceName(options.Variant));
}

void SpeechCommands::SaveSound(RichTextPane* pane) {
    // Ready comes last because it may load the module: a busy or blank pane returns without that
    // cost, and the dialog opens only when the engine can be used.
    if (pane->IsBusy() || pane->toPlainText().trimmed().isEmpty() || !Ready())
        return;
    QString fileName = m_saveDialog(m_window, m_texts->Text(QStringLiteral("strSaveSound")),
                                    m_texts->Text(QStringLiteral("strSoundFiles")));
    if (fileName.isEmpty())
        return;
    // A dialog set with setSaveSoundDialog may add no suffix, and the default one leaves another
    // suffix in place: "talk" becomes "talk.wav", "talk.WAV" stays, and "talk.mp3" becomes
    // "talk.mp3.wav".
    if (!fileName.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".wav");
    Stop();
    const SpeechSettings::Options options = SpeechSettings(m_settingsFile).Load();
    SpeechTuning tuning;
    tuning.rate = options.Rate;
    // Kept for Ended, which is told that a save is over but not into which file.
    m_savingTo = fileName;
    m_speaker->Save(pane->toPlainText(), tuning, SpeechSettings::VoiceName(options.Variant), fileName);
}

// The clean-up runs even when nothing is being spoken, so listeners of stateChanged can get false
// without a true before it.
void SpeechCommands::Stop() {
    if (m_speaker && m_speaker->IsSpeaking())
        m_speaker->Stop();
    ClearHighlight();
    m_speaking = nullptr;
    ShowState(false);
}

void SpeechCommands::ShowState(bool speaking) {
    if (!speaking) {
        ClearHighlight();
        m_speaking = nullptr;
    }
    for (const PaneCommands& commands : m_panes) {
        // Once disabled, the buttons keep the hint that gives the reason; the shortcut and the
        // signal below are still brought up to date.
        if (m_disabled)
            break;
        // While pane A is read, only A's button offers to stop. During SpeakText m_speaking is
        // null and matches no pane, so every button keeps its listen icon, though Escape is
        // enabled.
        const bool stopping = speaking && commands.pane == m_speaking;
        commands.listen->setIcon(
            QIcon(stopping ? QStringLiteral(":/icons/stop.svg") : QStringLiteral(":/icons/listen.svg")));
        commands.listen->setToolTip(
            m_texts->Text(stopping ? QStringLiteral("strStopListening") : QStringLiteral("strListen")));
    }
    m_escape->setEnabled(speaking);
    emit stateChanged(speaking);
}

void SpeechCommands::Highlight(int start, int end) {
    if (!m_speaking)
        return;
    QTextEdit::ExtraSelection spoken;
    spoken.cursor = QTextCursor(m_speaking->document());
    spoken.cursor.setPosition(start);
    spoken.cursor.setPosition(end, QTextCursor::KeepAnchor);
    spoken.format.setBackground(m_speaking->palette().color(QPalette::Highlight));
    spoken.format.setForeground(m_speaking->palette().color(QPalette::HighlightedText));
    spoken.format.setProperty(SpokenSentence, true);
    // setExtraSelections replaces the whole list, so the marks of others must be carried over.
    // With two spelling underlines and the previous sentence in the list, the underlines are kept,
    // the old sentence is dropped and the new one is added.
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection& selection : m_speaking->extraSelections())
        if (!selection.format.hasProperty(SpokenSentence))
            selections << selection;
    m_speaking->setExtraSelections(selections << spoken);
}

void SpeechCommands::ClearHighlight() {
    for (const PaneCommands& commands : m_panes) {
        QList<QTextEdit::ExtraSelection> selections = commands.pane->extraSelections();
        const qsizetype before = selections.size();
        selections.removeIf([](const QTextEdit::ExtraSelection& selection) {
            return selection.format.hasProperty(SpokenSentence);
        });
        // Set only when a mark was removed, which spares the other panes a needless update.
        if (selections.size() != before)
            commands.pane->setExtraSelections(selections);
    }
}

void SpeechCommands::Ended(bool saved, SpeechEnd end, const QString& message) {
    if (saved) {
        if (end == SpeechEnd::Done)
            Tell(m_texts->Text(QStringLiteral("strSoundSaved")).arg(m_savingTo));
        else if (end != SpeechEnd::Stopped)
            Tell(m_texts->Text(QStringLiteral("strSoundNotSaved")).arg(message));
        // A save ends without spokenEnded, so that whoever waits for a reading aloud does not take
        // it for the end of one. A stopped save shows no message.
        return;
    }
    QString failure;
    if (end == SpeechEnd::NoSound)
        failure = m_texts->Text(QStringLiteral("strNoSoundServer")).arg(message);
    else if (end == SpeechEnd::Failed)
        failure = m_texts->Text(QStringLiteral("strSpeechFailed")).arg(message);
    // Without a sound server, two readings in a row give one status bar message, but spokenEnded
    // carries the failure both times. A failed reading is told each time.
    if (end == SpeechEnd::Failed || (end == SpeechEnd::NoSound && !m_noSoundTold))
        Tell(failure);
    if (end == SpeechEnd::NoSound)
        m_noSoundTold = true;
    emit spokenEnded(failure);
}

void SpeechCommands::Tell(const QString& text) {
    // m_bar is a QPointer and turns null when the status bar is deleted first.
    if (m_bar)
        m_bar->showMessage(text);
}

// A command that cannot run keeps its reason as its hint.
void SpeechCommands::ApplyLangFile(const QString& langFile) {
    m_texts->SetLangFileName(langFile);
    if (m_disabled)
        return;
    for (const PaneCommands& commands : m_panes) {
        commands.listen->setToolTip(m_texts->Text(QStringLiteral("strListen")));
        commands.save->setToolTip(m_texts->Text(QStringLiteral("strSaveSound")));
    }
}
