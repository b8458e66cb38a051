#pragma once

#include <QByteArray>

// The answer decoder's reading of UTF-8: a valid four-byte sequence is its character; any other
// first byte of 0x80 or more starts three bytes when its bit 0x20 is set and two otherwise,
// whatever it is, and each further byte must be a continuation byte.
//
// An object of the class turns a body that arrives in pieces into strict UTF-8, as reading it
// whole, showing each surrogate half without its partner as U+FFFD and writing it out again
// would: strict UTF-8 passes unchanged, and a body that this reading rejects fails as a whole.
class LenientUtf8 {
public:
    // Decodes [p, end) to UTF-16 at out, at most one unit per byte; nullptr at the first invalid
    // sequence, else end.
    static const unsigned char* Decode(const unsigned char* p, const unsigned char* end, char16_t*& out);

    // Appends the strict form of the next piece to out, holding back a sequence that the piece
    // cuts; false once the body is rejected.
    bool Add(const char* data, qsizetype size, QByteArray& out);
    // After the last piece.
    bool Finish(QByteArray& out);

private:
    void mend(const unsigned char* p, const unsigned char* end, bool last, QByteArray& out);
    void putUnit(char16_t unit, QByteArray& out);
    void putPendingHalf(QByteArray& out);

    QByteArray m_carry;
    char16_t m_highHalf = 0;
    bool m_failed = false;
};
