/*
 * Feeds a job's audio to the sound server piece by piece while the worker is still adding to it.
 * The loop waits for samples beyond `played`, asks the stream for room, copies a piece under the
 * job's lock and writes it with the lock released, so the worker can append meanwhile. When the
 * audio ends or a stop comes, the stream is drained or flushed and the listener gets the one
 * Finished.
 */
#include "speech/espeak/PulsePlayer.h"

#include "speech/espeak/MarkTeller.h"
#include "speech/espeak/PulseStream.h"
#include "speech/espeak/SpeechJob.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr int PieceMs = 20;   // written at a time
constexpr int BufferMs = 100; // what the server holds ahead of the speaker
constexpr int PauseMs = 5;    // between looks at the server's room: a stop waits no longer

// Waits for audio beyond `played`; false when there is none to come or the job was stopped.
bool WaitForAudio(SpeechJob& job, std::unique_lock<std::mutex>& hold, qsizetype played) {
    job.changed.wait(hold,
                     [&] { return job.stop || job.synthesised || qsizetype(job.audio.size()) > played; });
    return !job.stop && qsizetype(job.audio.size()) > played;
}

// A pause that a stop ends.
void Pause(SpeechJob& job) {
    std::unique_lock<std::mutex> hold(job.lock);
    job.changed.wait_for(hold, std::chrono::milliseconds(PauseMs), [&] { return bool(job.stop); });
}
} // namespace

void PlayJob(SpeechJob& job, int sampleRate) {
    PulseStream stream;
    QString error = stream.Open(sampleRate, BufferMs);
    if (!error.isEmpty()) {
        job.RequestStop();
        job.listener->Finished(job.id, SpeechEnd::NoSound, error);
        return;
    }
    MarkTeller teller(job);
    // In bytes, two per sample: at 22050 samples a second a piece is 441 samples, 882 bytes. Room
    // for a single byte halves to 0 samples and leads to a pause.
    const size_t piece = size_t(sampleRate) * PieceMs / 1000 * 2;
    std::vector<short> buffer;
    qsizetype played = 0;
    bool started = false;
    std::unique_lock<std::mutex> hold(job.lock);
    while (WaitForAudio(job, hold, played)) {
        hold.unlock();
        const size_t room = std::min(stream.Room(), piece) / 2;
        hold.lock();
        if (room == 0) {
            hold.unlock();
            Pause(job);
            hold.lock();
            continue;
        }
        const qsizetype count = std::min<qsizetype>(qsizetype(room), qsizetype(job.audio.size()) - played);
        buffer.assign(job.audio.begin() + played, job.audio.begin() + played + count);
        teller.TellUpTo(played, job.marks);
        hold.unlock();
        if (!stream.Write(buffer.data(), size_t(count) * 2, error)) {
            // Makes WaitForAudio return false and the worker give up the synthesis. As `error` is
            // tested before `stopped` below, the job still ends as Failed.
            job.RequestStop();
        } else if (!started) {
            started = true;
            job.listener->AudioStarted(job.id);
        }
        played += count;
        hold.lock();
    }
    const QString failure = job.failure;
    hold.unlock();
    if (job.stop)
        stream.Flush();
    else
        stream.Drain([&job] { return bool(job.stop); }, [&job] { Pause(job); });
    const bool stopped = job.stop;
    if (!error.isEmpty())
        job.listener->Finished(job.id, SpeechEnd::Failed, error);
    else if (!failure.isEmpty())
        job.listener->Finished(job.id, SpeechEnd::Failed, failure);
    else
        job.listener->Finished(job.id, stopped ? SpeechEnd::Stopped : SpeechEnd::Done, {});
}
