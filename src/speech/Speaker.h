#pragma once

#include "speech/SpeechEngine.h"

#include <QObject>
#include <QString>

class SpeechRelay;

// What a front (the main window, the popup) speaks through: a text aloud or into a WAV file,
// paragraph by paragraph in the voice of its letters, one job at a time; a new one or Stop() ends
// the last. The signals come on the thread the speaker lives in, and only for its latest job.
class Speaker : public QObject {
    Q_OBJECT
public:
    // `engine` is the speech module's, which outlives every speaker.
    explicit Speaker(SpeechEngine& engine, QObject* parent = nullptr);
    ~Speaker() override;

    // False when `text` has nothing to say.
    bool Speak(const QString& text, const SpeechTuning& tuning, const QString& englishVoice);
    bool Save(const QString& text, const SpeechTuning& tuning, const QString& englishVoice,
              const QString& fileName);
    void Stop();
    bool IsSpeaking() const { return m_speaking; }
    // The text of the latest job.
    const QString& Text() const { return m_text; }

signals:
    void stateChanged(bool speaking);
    // The first sample of the latest job is with the sound output.
    void audioStarted();
    void voiceChanged(const QString& voice, int position);
    // The sentence being spoken, as QString positions in Text(), blanks at its ends left out.
    void sentence(int start, int end);
    // A Speak (saved false) or Save ended.
    void finished(bool saved, SpeechEnd end, const QString& message);

private:
    friend class SpeechRelay;
    quint64 Begin(const QString& text, bool saving);
    void Tell(quint64 job, const std::function<void()>& what);
    void End(quint64 job, SpeechEnd end, const QString& message);
    void SetSpeaking(bool speaking);
    void TellSentence(int start, int end);

    SpeechEngine& m_engine;
    SpeechRelay* m_relay;
    quint64 m_job = 0;
    bool m_saving = false;
    bool m_speaking = false;
    QString m_text;
};
