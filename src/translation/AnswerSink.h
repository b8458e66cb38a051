#pragma once

#include <QtGlobal>

// Where an answer body goes, piece by piece, as it arrives.
class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    // The length the answer announces, before its first piece; not called when it has none.
    virtual void Expect(qint64 length) { (void)length; }
    virtual void Add(const char* data, qsizetype size) = 0;
};
