/*
 * Wraps PulseAudio's asynchronous API in plain calls. The library runs its own mainloop thread,
 * and its state callbacks signal that loop, which wakes WaitUntilReady while Open is connecting
 * first the context and then the stream. Once the thread runs, the library's objects are used
 * under the mainloop's lock, through Locked. Open has to succeed before the other methods are
 * called, as they use m_stream without testing it.
 */
#include "speech/espeak/PulseStream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <tuple>
#include <type_traits>

namespace {
// The sample format a stream is made with: the type of pa_stream_new's third parameter.
template <class Result, class... Parameters>
std::tuple<Parameters...> ParametersOf(Result (*)(Parameters...));
using SampleFormat =
    std::remove_cv_t<std::remove_pointer_t<std::tuple_element_t<2, decltype(ParametersOf(&pa_stream_new))>>>;
} // namespace

namespace {
void Signal(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

// The lock of the mainloop's thread, for a scope.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }

private:
    pa_threaded_mainloop* m_loop;
};
} // namespace

PulseStream::~PulseStream() {
    // The thread is stopped first, without holding its lock, so that no callback runs while the
    // stream and the context are released. The loop goes last because the context was made on its
    // API. After an Open that failed early, the null pointers are skipped.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

QString PulseStream::Open(int sampleRate, int bufferMs) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return QStringLiteral("no sound output");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Zarnovel");
    // Set before connecting, so that no change of state goes by without a signal.
    pa_context_set_state_callback(
        m_context, [](pa_context*, void* loop) { Signal(static_cast<pa_threaded_mainloop*>(loop)); }, m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0)
        return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    Locked hold(m_loop);
    WaitUntilReady(false);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    const SampleFormat format{PA_SAMPLE_S16LE, uint32_t(sampleRate), 1};
    m_stream = pa_stream_new(m_context, "Listen", &format, nullptr);
    pa_stream_set_state_callback(
        m_stream, [](pa_stream*, void* loop) { Signal(static_cast<pa_threaded_mainloop*>(loop)); }, m_loop);
    const uint32_t bytesPerMs = uint32_t(sampleRate) * 2 / 1000;
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    // The wanted fill of the server's buffer: at 22050 samples a second bytesPerMs is 44, rounded
    // down, so 100 ms gives 4400 bytes. The fields set to -1 are left to the server.
    buffer.tlength = bytesPerMs * uint32_t(bufferMs);
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
        0)
        return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    WaitUntilReady(true);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    return {};
}

// Under the lock: the state callbacks signal each change.
void PulseStream::WaitUntilReady(bool stream) {
    for (;;) {
        if (stream) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state))
                return;
        } else {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
                return;
        }
        // Gives up the lock while it sleeps, so the mainloop thread can go on. The state is read
        // again after each wake-up, and a failed or terminated connection ends the loop too, so
        // the caller must check which it was.
        pa_threaded_mainloop_wait(m_loop);
    }
}

size_t PulseStream::Room() {
    Locked hold(m_loop);
    const size_t room = pa_stream_writable_size(m_stream);
    return room == size_t(-1) ? 0 : room;
}

bool PulseStream::Write(const void* data, size_t bytes, QString& error) {
    Locked hold(m_loop);
    // With no free callback given, the library copies the data, so the caller may reuse its buffer
    // at once.
    if (pa_stream_write(m_stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0)
        return true;
    error = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    return false;
}

void PulseStream::Drain(const std::function<bool()>& stop, const std::function<void()>& pause) {
    pa_operation* draining = nullptr;
    {
        Locked hold(m_loop);
        // No callback is given, so the operation's state is polled in the loop below. The lock is
        // released between the looks, for the mainloop thread to make progress and for `stop` and
        // `pause` to run without it.
        draining = pa_stream_drain(m_stream, nullptr, nullptr);
    }
    if (!draining)
        return;
    for (;;) {
        {
            Locked hold(m_loop);
            if (pa_operation_get_state(draining) != PA_OPERATION_RUNNING)
                break;
        }
        if (stop()) {
            Flush();
            break;
        }
        pause();
    }
    Locked hold(m_loop);
    pa_operation_unref(draining);
}

void PulseStream::Flush() {
    Locked hold(m_loop);
    // Dropping the reference does not cancel the flush, and nothing waits for it to finish.
    if (pa_operation* flushing = pa_stream_flush(m_stream, nullptr, nullptr))
        pa_operation_unref(flushing);
}
