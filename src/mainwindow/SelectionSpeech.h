#pragma once

#include "mainwindow/Clipboard.h"
#include "platform/DataModule.h"

#include <optional>

class PopupWindow;
class SpeechCommands;
class TsmlMsgLangRes;

// Speak selection, from anywhere: the selection is read once the popup at the pointer has the
// keyboard focus (on Wayland the text just selected, as Translate selection reads it) and spoken
// through the window's Listen, the window staying as it is. Meanwhile the popup says so; the
// command again, Escape or a click outside closes it, which stops the speaking, and it closes
// itself when the speaking ends (or says why nothing could be heard). Its texts come from the language file's
// section of its own.
class SelectionSpeech : public DataModule {
    Q_OBJECT
public:
    SelectionSpeech(PopupWindow& popup, SpeechCommands& speech, QObject* parent = nullptr);

    // Starts, or stops what runs.
    void Toggle();
    // The popup is this command's: the selection is being read or spoken.
    bool IsActive() const { return m_active; }
    QString Message(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Speak(const std::optional<ClipboardReading>& reading);
    QString Refusal(const std::optional<ClipboardReading>& reading) const;
    void End();

    PopupWindow& m_popup;
    SpeechCommands& m_speech;
    TsmlMsgLangRes* m_messages;
    bool m_active = false;
    bool m_speaking = false;
    quint64 m_run = 0; // a reading of an earlier start that arrives late is dropped
};
