#pragma once

#include "speech/SpeechEngine.h"

#include <QObject>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

struct SpeechJob;

// The speech module's object: libespeak-ng, which keeps one state for the whole process, on one
// worker thread of its own that takes the jobs one after the other; a new job stops the last.
class EspeakEngine : public QObject, public SpeechEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SpeechEngine_iid)
    Q_INTERFACES(SpeechEngine)
public:
    EspeakEngine();
    ~EspeakEngine() override;

    QString Problem() override;
    void Speak(quint64 job, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
               SpeechListener* listener) override;
    void Save(quint64 job, const QList<SpeechPart>& parts, const SpeechTuning& tuning,
              const QString& fileName, SpeechListener* listener) override;
    void Stop() override;

private:
    void Start(std::shared_ptr<SpeechJob> job);
    void Work();
    void Run(SpeechJob& job);
    QString Synthesise(SpeechJob& job);
    void JoinPlayed();
    // Loads the engine's data on the worker, once; empty when it is ready.
    QString Initialise();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::shared_ptr<SpeechJob> m_next;
    std::shared_ptr<SpeechJob> m_current;
    std::list<std::shared_ptr<SpeechJob>> m_playing;
    bool m_quit = false;
    bool m_initialised = false;
    QString m_problem;
    int m_sampleRate = 0;
    std::thread m_worker;
};
