#pragma once

#include "speech/espeak/SpeechJob.h"

// Sends the marks up to `sample`; a sentence's end is the engine's end of it, or while that is
// not made yet, the end of its last word so far.
class MarkTeller {
public:
    explicit MarkTeller(SpeechJob& job) : m_job(job) {}

    void TellUpTo(qsizetype sample, const std::vector<SpeechMark>& marks);

private:
    static int SentenceEnd(const std::vector<SpeechMark>& marks, size_t from);

    SpeechJob& m_job;
    size_t m_next = 0;
    int m_start = -1;
    int m_end = -1;
};
