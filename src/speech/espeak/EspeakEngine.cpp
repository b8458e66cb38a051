/*
 * Turns text into speech with espeak-ng, aloud or into a WAV file. Speak and Save build a
 * SpeechJob and leave it in m_next; the worker thread takes it over as m_current, and espeak-ng
 * hands samples and events to TakeAudio, which appends them to the job. Aloud, a player thread
 * plays them meanwhile and ends the job; for a file the worker tells the marks, writes the file
 * and ends the job itself. Changes to m_next, m_current and m_playing are made under m_lock, while
 * a job's audio has a lock of its own.
 */
#include "speech/espeak/EspeakEngine.h"

#include "speech/espeak/MarkTeller.h"
#include "speech/espeak/PulsePlayer.h"
#include "speech/espeak/SpeechJob.h"
#include "speech/espeak/WaveFile.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>

#include <algorithm>

namespace {
constexpr int ChunkMs = 20; // audio per callback: the first sample is ready this soon

// The voices by their files, so that no MBROLA voice of the same language is ever taken: those
// need a program that Debian does not ship.
const char* VoiceFile(const QString& voice) {
    if (voice == QLatin1String("ar"))
        return "sem/ar";
    if (voice == QLatin1String("en-gb"))
        return "gmw/en";
    if (voice == QLatin1String("en-us"))
        return "gmw/en-US";
    return nullptr;
}

bool UseVoice(const QString& voice) {
    const char* file = VoiceFile(voice);
    return file && espeak_SetVoiceByName(file) == EE_OK;
}

// The engine's character positions count code points from 1 in the part's text; this maps them to
// QString positions in the whole text.
class PositionMap {
public:
    // With offset 10 and a text of "a", an emoji of two QChars and "b", the entries are 10, 11, 13
    // and, for the end, 14. At(3) then gives 13, and numbers outside the text are clamped to the
    // first or last entry. The end entry is there for an empty text too, so At has something to
    // return.
    explicit PositionMap(const SpeechPart& part) {
        const QString& text = part.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_positions.push_back(part.offset + int(i));
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        m_positions.push_back(part.offset + int(text.size()));
    }
    int At(int codePoint) const {
        const int index = std::clamp(codePoint - 1, 0, int(m_positions.size()) - 1);
        return m_positions[size_t(index)];
    }

private:
    std::vector<int> m_positions;
};

// What the synthesis callback needs, through espeak-ng's user data.
struct Synthesis {
    SpeechJob* job;
    const PositionMap* map;
    qsizetype partStart; // the part's first sample in the job's audio
    int sampleRate;
};

int TakeAudio(short* samples, int count, espeak_EVENT* events) {
    auto* synthesis = static_cast<Synthesis*>(events->user_data);
    SpeechJob& job = *synthesis->job;
    if (job.stop)
        return 1;
    std::vector<SpeechMark> marks;
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // The event's time counts milliseconds from the start of this part, so partStart is added:
        // at 22050 samples a second, 1500 ms is 33075 samples into the part. In plain int the
        // product would overflow after about 97 seconds at that rate.
        const qsizetype at =
            synthesis->partStart + qsizetype(event->audio_position) * synthesis->sampleRate / 1000;
        const int start = synthesis->map->At(event->text_position);
        switch (event->type) {
        case espeakEVENT_SENTENCE:
            marks.push_back({SpeechMark::SentenceStart, at, start, start, {}});
            break;
        case espeakEVENT_END:
            marks.push_back(
                {SpeechMark::SentenceEnd, at, start, synthesis->map->At(event->text_position), {}});
            break;
        case espeakEVENT_WORD:
            // The end is exclusive: a word at code point 1 with length 5 ends at At(6), just after
            // its last letter.
            marks.push_back(
                {SpeechMark::Word, at, start, synthesis->map->At(event->text_position + event->length), {}});
            break;
        default:
            break;
        }
    }
    // espeak-ng passes null samples when the synthesis is complete; the marks that come with that
    // call are still kept.
    job.Append(samples, samples ? count : 0, std::move(marks));
    return job.stop ? 1 : 0;
}
} // namespace

// Work starts at once and uses the other members, so m_worker has to stay the last one declared:
// by then the rest is constructed.
EspeakEngine::EspeakEngine() : m_worker([this] { Work(); }) {}

EspeakEngine::~EspeakEngine() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
        if (m_next)
            m_next->RequestStop();
        if (m_current)
            m_current->RequestStop();
    }
    m_wake.notify_all();
    m_worker.join();
    // Only after the worker is joined, since it may still move its current job into this list.
    // Destroying a std::thread that is still joinable would terminate the program.
    for (const auto& job : m_playing) {
        job->RequestStop();
        job->player.join();
    }
}

// The data is read on the worker, which owns the engine, as soon as the module is loaded.
QString EspeakEngine::Problem() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait(hold, [this] { return m_initialised; });
    return m_problem;
}

void EspeakEngine::Speak(quint64 id, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
                         SpeechListener* listener) {
    auto job = std::make_shared<SpeechJob>();
    job->id = id;
    job->parts = parts;
    job->tuning = tuning;
    job->listener = listener;
    Start(std::move(job));
}

void EspeakEngine::Save(quint64 id, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
                        const QString& fileName, SpeechListener* listener) {
    auto job = std::make_shared<SpeechJob>();
    job->id = id;
    job->parts = parts;
    job->tuning = tuning;
    job->fileName = fileName;
    job->listener = listener;
    Start(std::move(job));
}

void EspeakEngine::Stop() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_next) {
        // The worker has not taken this job, so its end is told here. The listener is called with
        // m_lock held and must not call back into the engine from this call.
        m_next->listener->Finished(m_next->id, SpeechEnd::Stopped, {});
        m_next.reset();
    }
    if (m_current)
        m_current->RequestStop();
    for (const auto& job : m_playing)
        job->RequestStop();
}

void EspeakEngine::Start(std::shared_ptr<SpeechJob> job) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_next)
            m_next->listener->Finished(m_next->id, SpeechEnd::Stopped, {});
        if (m_current)
            m_current->RequestStop();
        for (const auto& playing : m_playing)
            playing->RequestStop();
        m_next = std::move(job);
    }
    m_wake.notify_all();
}

void EspeakEngine::Work() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (!m_initialised) {
            hold.unlock();
            // Loading runs without the lock, so Speak and Stop need not wait for it; a job given
            // meanwhile stays in m_next.
            const QString problem = Initialise();
            hold.lock();
            m_problem = problem;
            m_initialised = true;
            m_wake.notify_all();
        }
        m_wake.wait(hold, [this] { return m_quit || m_next; });
        if (m_quit)
            return;
        // Moved under the lock, so that Stop finds the job in one place or the other. Only the
        // worker changes m_current, which is why it may read it below without the lock.
        m_current = std::move(m_next);
        hold.unlock();
        JoinPlayed();
        Run(*m_current);
        hold.lock();
        // A player thread is joined once it has played (JoinPlayed), or as the engine ends.
        if (m_current->player.joinable())
            m_playing.push_back(m_current);
        // The player thread uses the job by plain reference, so m_playing must share the ownership
        // before this pointer is dropped.
        m_current.reset();
    }
}

QString EspeakEngine::Initialise() {
    // Without the last flag the library would exit the whole process when its data is missing,
    // instead of returning an error.
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, ChunkMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        return QStringLiteral("espeak-ng cannot read its data");
    m_sampleRate = rate;
    espeak_SetSynthCallback(TakeAudio);
    for (const QString& voice : {QStringLiteral("ar"), QStringLiteral("en-us"), QStringLiteral("en-gb")})
        if (!UseVoice(voice))
            return QStringLiteral("espeak-ng has no voice \"%1\"").arg(voice);
    return {};
}

void EspeakEngine::JoinPlayed() {
    // Jobs are collected under the lock but joined after it. A player sets `played` as its last
    // step, so the join hardly waits.
    std::list<std::shared_ptr<SpeechJob>> ended;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_playing.begin(); it != m_playing.end();)
            if ((*it)->played) {
                ended.push_back(*it);
                it = m_playing.erase(it);
            } else {
                ++it;
            }
    }
    for (const auto& job : ended)
        job->player.join();
}

void EspeakEngine::Run(SpeechJob& job) {
    if (!m_problem.isEmpty()) {
        job.listener->Finished(job.id, SpeechEnd::Failed, m_problem);
        job.played = true;
        return;
    }
    if (job.fileName.isEmpty())
        job.player = std::thread([&job, rate = m_sampleRate] {
            PlayJob(job, rate);
            job.played = true;
        });
    const QString error = Synthesise(job);
    // Needed after an error as well: the player waits for more audio until this is set, and it is
    // the player that reports the error.
    job.EndSynthesis(error);
    if (job.fileName.isEmpty())
        return;
    job.played = true;
    MarkTeller(job).TellUpTo(qsizetype(job.audio.size()), job.marks);
    // A stop outranks an error, and the file is written only when there was neither, so a
    // broken-off synthesis leaves an existing file as it was.
    if (job.stop)
        job.listener->Finished(job.id, SpeechEnd::Stopped, {});
    else if (!error.isEmpty())
        job.listener->Finished(job.id, SpeechEnd::Failed, error);
    else if (const QString failed = WriteWaveFile(job.fileName, job.audio, m_sampleRate); !failed.isEmpty())
        job.listener->Finished(job.id, SpeechEnd::Failed, failed);
    else
        job.listener->Finished(job.id, SpeechEnd::Done, {});
}

// Each part in its own voice; a voice mark where it begins.
QString EspeakEngine::Synthesise(SpeechJob& job) {
    for (const SpeechPart& part : job.parts) {
        if (job.stop)
            return {};
        if (!UseVoice(part.voice))
            return QStringLiteral("espeak-ng has no voice \"%1\"").arg(part.voice);
        espeak_SetParameter(espeakRATE,
                            std::clamp(job.tuning.rate, SpeechTuning::MinRate, SpeechTuning::MaxRate), 0);
        qsizetype partStart = 0;
        {
            std::lock_guard<std::mutex> hold(job.lock);
            partStart = qsizetype(job.audio.size());
        }
        // Appended before the part is synthesised, because marks are told in their order in the
        // list: the voice must come before a sentence that begins at the same sample.
        job.Append(nullptr, 0, {{SpeechMark::Voice, partStart, part.offset, part.offset, part.voice}});
        const QByteArray text = part.text.toUtf8();
        const PositionMap map(part);
        Synthesis synthesis{&job, &map, partStart, m_sampleRate};
        // In synchronous mode the callbacks run inside this call, so `text`, `map` and `synthesis`
        // can live on the stack. The size includes the zero that QByteArray keeps after its data.
        const espeak_ERROR result = espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER,
                                                 0, espeakCHARS_UTF8, nullptr, &synthesis);
        if (result != EE_OK && !job.stop)
            return QStringLiteral("espeak-ng could not speak the text (error %1)").arg(int(result));
    }
    return {};
}
