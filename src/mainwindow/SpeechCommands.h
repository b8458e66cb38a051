#pragma once

#include "settings/SpeechSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ModuleCommand;
class QShortcut;
class QStatusBar;
class QToolButton;
class RichTextPane;
class Speaker;
class TdmSpeech;
enum class SpeechEnd;

// Listen and Save as sound for the main window's panes. The speech module is loaded on the first
// use; until then the window maps neither libespeak-ng nor the sound library. Listen reads its
// pane aloud, each paragraph in the voice of its letters, and marks the sentence being spoken with
// an extra selection (the text itself is not touched); pressed again, Escape, typing in a pane or a
// new translation stop it. Without a sound server the status bar says so once; Save as sound still
// works. Without the engine's voices both commands are disabled, saying which package to install.
class SpeechCommands : public QObject {
    Q_OBJECT
public:
    struct PaneCommands {
        RichTextPane* pane;
        QToolButton* listen;
        QToolButton* save;
    };
    // Asks for the name of the WAV file under the title; empty means Cancel.
    using SaveSoundDialogFunction =
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;

    SpeechCommands(QWidget* window, const QList<PaneCommands>& panes, QStatusBar* bar,
                   const QString& settingsFile);
    ~SpeechCommands() override;
    // Its texts from another language file, while the window is open.
    void ApplyLangFile(const QString& langFile);

    void Listen(RichTextPane* pane);
    void SaveSound(RichTextPane* pane);
    void Stop();
    bool IsSpeaking() const;
    // Why Listen cannot be used (its module or the engine's voices missing, which the start sees
    // by a look at the disk); empty while it can.
    QString Reason() const;
    // For another front of the window (the popup, the tray): reads `text` aloud as Listen reads a
    // pane, with nothing marked; false when there is nothing to say or Listen cannot be used.
    // Stop() ends it, stateChanged tells it.
    bool SpeakText(const QString& text);

    void setSaveSoundDialog(SaveSoundDialogFunction dialog) { m_saveDialog = std::move(dialog); }
    static QString RunSaveSoundDialog(QWidget* parent, const QString& title, const QString& filter);

signals:
    // The engine's first sample is with the sound output.
    void audioStarted();
    void stateChanged(bool speaking);
    // Listen has proved unusable, for `reason`.
    void disabled(const QString& reason);
    // A reading aloud ended, stopped or not; `failure` says why it could not be heard, or is empty.
    void spokenEnded(const QString& failure);

private:
    bool Ready();
    void DisableAll(const QString& reason);
    void Disabled(const QString& reason);
    void ShowState(bool speaking);
    void Highlight(int start, int end);
    void ClearHighlight();
    void Ended(bool saved, SpeechEnd end, const QString& message);
    void Tell(const QString& text);

    QWidget* m_window;
    QList<PaneCommands> m_panes;
    QPointer<QStatusBar> m_bar;
    QString m_settingsFile;
    TdmSpeech* m_texts;
    ModuleCommand* m_module;
    QShortcut* m_escape;
    Speaker* m_speaker = nullptr;
    RichTextPane* m_speaking = nullptr; // the pane being read
    QString m_savingTo;
    bool m_disabled = false;
    QString m_reason; // why m_disabled
    bool m_noSoundTold = false;
    bool m_vowelNoteTold = false;
    SaveSoundDialogFunction m_saveDialog = &SpeechCommands::RunSaveSoundDialog;
};
