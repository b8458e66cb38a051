#pragma once

#include "speech/SpeechEngine.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// A mark in a job's audio: what the engine said about the text at that sample.
struct SpeechMark {
    enum Kind { Voice, SentenceStart, SentenceEnd, Word };
    Kind kind;
    qsizetype sample; // where in the job's audio
    int start;        // text position (QString) in the whole text
    int end;
    QString voice;
};

// One Speak or Save: the engine's worker fills the audio and the marks; for Speak a player thread
// of the job's own plays them as they come.
struct SpeechJob {
    quint64 id = 0;
    QList<SpeechPart> parts;
    SpeechTuning tuning;
    QString fileName; // empty: speak aloud
    SpeechListener* listener = nullptr;

    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    std::vector<short> audio;
    std::vector<SpeechMark> marks;
    bool synthesised = false;
    QString failure; // the engine's, when synthesis failed
    std::thread player;
    std::atomic<bool> played{false};

    // Appends under the lock and wakes the player.
    void Append(const short* samples, int count, std::vector<SpeechMark>&& newMarks) {
        {
            std::lock_guard<std::mutex> hold(lock);
            audio.insert(audio.end(), samples, samples + count);
            for (SpeechMark& mark : newMarks)
                marks.push_back(std::move(mark));
        }
        changed.notify_all();
    }
    void EndSynthesis(const QString& error) {
        {
            std::lock_guard<std::mutex> hold(lock);
            synthesised = true;
            failure = error;
        }
        changed.notify_all();
    }
    void RequestStop() {
        stop = true;
        changed.notify_all();
    }
};
