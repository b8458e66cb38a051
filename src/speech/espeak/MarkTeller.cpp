/*
 * Walks a job's growing list of marks and passes them to the listener, remembering its place
 * between calls so that each mark is handled once; the list must be in sample order and only ever
 * be appended to.
 */
#include "speech/espeak/MarkTeller.h"

#include <algorithm>

void MarkTeller::TellUpTo(qsizetype sample, const std::vector<SpeechMark>& marks) {
    for (; m_next < marks.size() && marks[m_next].sample <= sample; ++m_next) {
        const SpeechMark& mark = marks[m_next];
        switch (mark.kind) {
        case SpeechMark::Voice:
            m_job.listener->VoiceChanged(m_job.id, mark.voice, mark.start);
            break;
        case SpeechMark::SentenceStart:
            m_start = mark.start;
            // With a start of 40 and words so far ending at 45 and 52, the end is 52; with no
            // later mark SentenceEnd gives -1 and the start is used.
            m_end = std::max(mark.start, SentenceEnd(marks, m_next));
            m_job.listener->Sentence(m_job.id, m_start, m_end);
            break;
        case SpeechMark::Word:
            if (m_start >= 0 && mark.end > m_end) {
                m_end = mark.end;
                m_job.listener->Sentence(m_job.id, m_start, m_end);
            }
            break;
        case SpeechMark::SentenceEnd:
            break;
        }
    }
}

int MarkTeller::SentenceEnd(const std::vector<SpeechMark>& marks, size_t from) {
    int end = -1;
    for (size_t i = from + 1;
         i < marks.size() && marks[i].kind != SpeechMark::SentenceStart && marks[i].kind != SpeechMark::Voice;
         ++i)
        end = std::max(end, marks[i].end);
    return end;
}
