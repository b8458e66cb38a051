/*
 * Ties one spoken reading of the selection to the time the popup is shown. Toggle opens the popup
 * and asks for the selection, Speak checks the reading and hands its text to the window's speech
 * commands, and hiding the popup ends the run through eventFilter and End. m_active covers the
 * whole run, m_speaking only the part in which speech was started here.
 */
#include "mainwindow/SelectionSpeech.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/FocusedRead.h"
#include "mainwindow/SpeechCommands.h"
#include "popup/PopupWindow.h"
#include "translation/Translation.h"

#include <QCursor>
#include <QEvent>

namespace {

// The sentences and their English texts; the language file may give others.
const QStringList MessageTexts{
    QStringLiteral("strSpeaking=Reading the selected text aloud ... (Esc stops)"),
    QStringLiteral("strNothingToSpeak=Nothing to read aloud: select a text in another program first."),
    QStringLiteral("strSecretNotSpoken=Not read aloud: a password manager marked the selected text as a "
                   "password, so it is not read."),
    QStringLiteral("strCannotSpeak=The selected text cannot be read aloud: %1"),
};

} // namespace

SelectionSpeech::SelectionSpeech(PopupWindow& popup, SpeechCommands& speech, QObject* parent)
    : DataModule(parent), m_popup(popup), m_speech(speech), m_messages(new TsmlMsgLangRes(this)) {
    setObjectName(QStringLiteral("dmSelectionSpeech"));
    m_messages->setObjectName(QStringLiteral("smlSelectionSpeechMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(MessageTexts);
    m_messages->setActive(true);
    m_popup.installEventFilter(this);
    connect(&m_speech, &SpeechCommands::spokenEnded, this, [this](const QString& failure) {
        // Listen on a pane ends with the same signal; only a reading started here may touch the
        // popup.
        if (!m_speaking)
            return;
        // Cleared before the popup closes, so that the Hide event leads to an End that finds
        // nothing to stop.
        m_speaking = false;
        if (failure.isEmpty())
            m_popup.close();
        else
            m_popup.ShowNote(failure);
    });
}

QString SelectionSpeech::Message(const QString& name) const {
    return MessageOf(m_messages->MsgList().lines(), name);
}

void SelectionSpeech::Toggle() {
    if (m_active) {
        m_popup.close();
        return;
    }
    // A popup still showing something else is closed while m_active is false, so that eventFilter
    // does not take its Hide for the end of this run.
    if (m_popup.isVisible())
        m_popup.close();
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_active = true;
    // m_active alone cannot tell two runs apart: if run 1 is closed and run 2 started before the
    // first reading arrives, that reading carries 1 while m_run is 2, and is dropped.
    const quint64 run = ++m_run;
    m_popup.ShowAt(QCursor::pos());
    ReadWhenFocused(&m_popup, ReadSource::Selection,
                    [this, run](const std::optional<ClipboardReading>& reading) {
                        if (m_active && run == m_run)
                            Speak(reading);
                    });
}

void SelectionSpeech::Speak(const std::optional<ClipboardReading>& reading) {
    // This also guards the use of reading->text below, since a missing reading is refused. After a
    // refusal the popup stays open and m_active stays true, so the next Toggle closes it.
    if (const QString refusal = Refusal(reading); !refusal.isEmpty()) {
        m_popup.ShowNote(refusal);
        return;
    }
    if (!m_speech.SpeakText(reading->text)) {
        m_popup.ShowNote(Message(QStringLiteral("strCannotSpeak")).arg(m_speech.Reason()));
        return;
    }
    m_speaking = true;
    m_popup.ShowNote(Message(QStringLiteral("strSpeaking")));
}

QString SelectionSpeech::Refusal(const std::optional<ClipboardReading>& reading) const {
    if (!reading)
        return m_popup.Message(QStringLiteral("strCannotRead"));
    if (reading->secret)
        return Message(QStringLiteral("strSecretNotSpoken"));
    if (TrimSourceText(reading->text).isEmpty())
        return Message(QStringLiteral("strNothingToSpeak"));
    return QString();
}

// The popup closed, whoever closed it: what it said it does ends with it.
bool SelectionSpeech::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_popup && event->type() == QEvent::Hide && m_active)
        End();
    return DataModule::eventFilter(watched, event);
}

void SelectionSpeech::End() {
    m_active = false;
    if (!m_speaking)
        return;
    // Cleared before Stop, so that a spokenEnded it raises is ignored by the constructor's
    // handler.
    m_speaking = false;
    m_speech.Stop();
}
