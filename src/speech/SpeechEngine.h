#pragma once

#include <QList>
#include <QString>
#include <QtPlugin>

// One paragraph of a text to speak, in the voice of its letters.
struct SpeechPart {
    QString text;
    QString voice;  // an espeak-ng voice name: "ar", "en-us", "en-gb"
    int offset = 0; // where the paragraph begins in the whole text
};

// How the speech sounds: words per minute, within what the engine takes.
struct SpeechTuning {
    static constexpr int MinRate = 80;
    static constexpr int MaxRate = 450;
    static constexpr int DefaultRate = 175;
    int rate = DefaultRate;
};

// Why a job ended.
enum class SpeechEnd {
    Done,    // all of it was spoken or written
    Stopped, // Stop() ended it
    NoSound, // no sound server or device answered; nothing was played
    Failed,  // the engine or the file failed; the message says why
};

// What a job tells while it runs, on the engine's own threads. Positions are QString positions in
// the whole text, from the engine's word and sentence events.
class SpeechListener {
public:
    virtual ~SpeechListener() = default;
    // The first sample of the job was handed to the sound output (or the file).
    virtual void AudioStarted(quint64 job) = 0;
    // A paragraph begins with `voice` at `position`.
    virtual void VoiceChanged(quint64 job, const QString& voice, int position) = 0;
    // The sentence from `start` to `end` (exclusive) is being spoken.
    virtual void Sentence(quint64 job, int start, int end) = 0;
    virtual void Finished(quint64 job, SpeechEnd end, const QString& message) = 0;
};

// The speech module's interface: libespeak-ng and the sound output live in the module, so that the
// window maps neither before the first Listen. One job runs at a time; a new one ends the last.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Empty when the engine and its voices can be used; otherwise the engine's own words.
    virtual QString Problem() = 0;
    // Speaks `parts` aloud, off the calling thread; returns at once.
    virtual void Speak(quint64 job, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
                       SpeechListener* listener) = 0;
    // Writes what Speak would say into a WAV file (16-bit mono), off the calling thread. It needs no
    // sound device; the file appears whole or not at all.
    virtual void Save(quint64 job, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
                      const QString& fileName, SpeechListener* listener) = 0;
    // Ends the running job at once; its Finished says Stopped.
    virtual void Stop() = 0;
};

#define SpeechEngine_iid "example.zarnovel.SpeechEngine/1"
Q_DECLARE_INTERFACE(SpeechEngine, SpeechEngine_iid)
