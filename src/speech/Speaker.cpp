/*
 * Runs speech jobs on an engine and turns the calls it makes on its own threads into signals on
 * the speaker's thread. Speak and Save cut the text into parts, take a job number from Begin and
 * hand the relay to the engine as listener. Calls come back through Post as queued events and
 * count only while their number equals m_job. The relay is separately allocated, so it can outlive
 * the speaker until its last job has finished.
 */
#include "speech/Speaker.h"

#include "speech/SpeechText.h"

#include <functional>
#include <mutex>

// The engine's listener for a speaker's jobs. The engine calls it on its threads, possibly after the
// speaker has ended; it hands each call to the speaker's thread while the speaker lives, and ends
// itself with the last job it was given.
class SpeechRelay : public SpeechListener {
public:
    explicit SpeechRelay(Speaker* speaker) : m_speaker(speaker) {}

    // Must run before the engine gets the job, since Finished lowers this count and may come
    // before Speak or Save returns.
    void Began() {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_running;
    }
    // The speaker ends: no call reaches it any more.
    void Leave() {
        bool last = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_speaker = nullptr;
            last = m_running == 0;
        }
        // Deleted only after the lock is released, because the mutex is a member.
        if (last)
            delete this;
    }

    void AudioStarted(quint64 job) override {
        Post(job, [](Speaker& speaker) { emit speaker.audioStarted(); });
    }
    void VoiceChanged(quint64 job, const QString& voice, int position) override {
        Post(job, [voice, position](Speaker& speaker) { emit speaker.voiceChanged(voice, position); });
    }
    void Sentence(quint64 job, int start, int end) override {
        Post(job, [start, end](Speaker& speaker) { speaker.TellSentence(start, end); });
    }
    void Finished(quint64 job, SpeechEnd end, const QString& message) override {
        Post(job, [job, end, message](Speaker& speaker) { speaker.End(job, end, message); });
        bool last = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // A null speaker means Leave ran with jobs pending, so the last Finished frees the
            // relay.
            last = --m_running == 0 && !m_speaker;
        }
        if (last)
            delete this;
    }

private:
    void Post(quint64 job, std::function<void(Speaker&)> what) {
        // Held while queueing, so the speaker cannot end in between: its destructor waits for this
        // lock in Leave.
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_speaker)
            return;
        Speaker* speaker = m_speaker;
        QMetaObject::invokeMethod(
            speaker,
            [speaker, job, what = std::move(what)] {
                // Compared at delivery, as a Stop or a newer job may have come since the queueing.
                if (job == speaker->m_job)
                    what(*speaker);
            },
            Qt::QueuedConnection);
    }

    std::mutex m_lock;
    Speaker* m_speaker;
    int m_running = 0;
};

Speaker::Speaker(SpeechEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_relay(new SpeechRelay(this)) {}

Speaker::~Speaker() {
    if (m_job)
        m_engine.Stop();
    m_relay->Leave();
}

quint64 Speaker::Begin(const QString& text, bool saving) {
    // Shared by all speakers and counted from 1, which leaves 0 in m_job to mean no job.
    static quint64 lastJob = 0;
    m_text = text;
    m_saving = saving;
    m_job = ++lastJob;
    m_relay->Began();
    return m_job;
}

bool Speaker::Speak(const QString& text, const SpeechTuning& tuning, const QString& englishVoice) {
    const QList<SpeechPart> parts = SpeechText::Paragraphs(text, englishVoice);
    if (parts.isEmpty())
        return false;
    m_engine.Speak(Begin(text, false), parts, tuning, m_relay);
    SetSpeaking(true);
    return true;
}

bool Speaker::Save(const QString& text, const SpeechTuning& tuning, const QString& englishVoice,
                   const QString& fileName) {
    const QList<SpeechPart> parts = SpeechText::Paragraphs(text, englishVoice);
    if (parts.isEmpty())
        return false;
    // Saving never sets the speaking state, so running speech is stopped here to send its
    // stateChanged(false) and finished.
    if (m_speaking)
        Stop();
    m_engine.Save(Begin(text, true), parts, tuning, fileName, m_relay);
    return true;
}

// Said at once: what the engine still tells of the job is not heard.
void Speaker::Stop() {
    if (!m_job)
        return;
    m_engine.Stop();
    // Copied first, because a slot on stateChanged may begin another job and overwrite m_saving.
    const bool saving = m_saving;
    m_job = 0;
    SetSpeaking(false);
    emit finished(saving, SpeechEnd::Stopped, {});
}

void Speaker::End(quint64 job, SpeechEnd end, const QString& message) {
    if (job != m_job)
        return;
    const bool saving = m_saving;
    m_job = 0;
    SetSpeaking(false);
    emit finished(saving, end, message);
}

void Speaker::SetSpeaking(bool speaking) {
    if (speaking == m_speaking)
        return;
    m_speaking = speaking;
    emit stateChanged(speaking);
}

// In "One. Two." a report of 4 to 8 skips the blank at 4, takes in the full stop at 8 and emits 5
// to 9.
void Speaker::TellSentence(int start, int end) {
    end = std::min(end, int(m_text.size()));
    while (start < end && m_text[start].isSpace())
        ++start;
    // The engine ends a paragraph's last sentence before its closing mark.
    while (end < m_text.size() && m_text[end].isPunct())
        ++end;
    while (end > start && m_text[end - 1].isSpace())
        --end;
    if (end > start)
        emit sentence(start, end);
}
