#pragma once

#include <QString>

#include <functional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// A playback stream on the sound server through PulseAudio's own API, which both a PulseAudio and
// a PipeWire desktop serve (pipewire-pulse), from one small library. Nothing here blocks on the
// server's pace: Write takes only what the server has room for, and the waits between ask `stop`.
class PulseStream {
public:
    PulseStream() = default;
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // 16-bit mono; the server keeps about `bufferMs` ahead of the speaker. Empty when connected,
    // otherwise the server's reason.
    QString Open(int sampleRate, int bufferMs);
    // How many bytes the server takes now.
    size_t Room();
    bool Write(const void* data, size_t bytes, QString& error);
    // Waits until all written has been played, unless `stop` says so first.
    void Drain(const std::function<bool()>& stop, const std::function<void()>& pause);
    // Drops what the server has not played yet.
    void Flush();

private:
    void WaitUntilReady(bool stream);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
};
