/*
 * Reads UTF-8 leniently, either whole into UTF-16 with Decode or piece by piece into strict UTF-8
 * with Add and Finish. Both ways share decodeSequence; the second copies strict bytes unchanged
 * and sends only the rest through it and putUnit. Between pieces an object keeps the bytes of a
 * cut sequence and a high surrogate half that waits for its partner. Pieces must be added in order
 * and Finish called after the last, since it settles what is still held. A rejection is never
 * reset, so an object serves one body.
 */
#include "translation/LenientUtf8.h"

#include <QChar>

#include <cstdint>
#include <cstring>

namespace {

// True for 0x80 to 0xBF, the bytes whose top two bits are 10.
inline bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Copies a run of ASCII bytes eight at a time; returns where the run ends.
inline const unsigned char* copyAscii(const unsigned char* p, const unsigned char* end, char16_t*& out) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // The mask tests the top bit of all eight bytes at once. A word with any other byte than
        // ASCII is left to the loop below, which stops exactly at that byte.
        if (word & 0x8080808080808080ull)
            break;
        for (int i = 0; i < 8; ++i)
            out[i] = p[i];
        p += 8;
        out += 8;
    }
    while (p < end && *p < 0x80)
        *out++ = *p++;
    return p;
}

// The scan of copyAscii without the writing; gives back p itself when the first byte is not ASCII.
inline const unsigned char* asciiEnd(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// Decodes one sequence at p, whose first byte is 0x80 or more; nullptr for an invalid one.
inline const unsigned char* decodeSequence(const unsigned char* p, const unsigned char* end, char16_t*& out) {
    const unsigned lead = *p;
    if (lead >= 0xF0 && lead <= 0xF4 && end - p >= 4 && continuation(p[1]) && continuation(p[2]) &&
        continuation(p[3])) {
        const char32_t c =
            ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        // F0 80 80 80 gives 0 and F4 90 80 80 gives 0x110000, both out of range. Such a sequence
        // is not rejected here but read as three bytes below, since its lead has bit 0x20 set.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
            return p + 4;
        }
    }
    // E2 82 AC gives 0x20AC. The value is not checked, so ED A0 80 comes out as the surrogate half
    // 0xD800, which putUnit has to deal with.
    if (lead & 0x20) {
        if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
            return nullptr;
        *out++ = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        return p + 3;
    }
    // Overlong forms are accepted as well: C1 81 gives 0x41, the letter A.
    if (end - p < 2 || !continuation(p[1]))
        return nullptr;
    *out++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
    return p + 2;
}

// How many bytes the decoder may read for the sequence that starts with lead.
inline int sequenceLength(unsigned lead) {
    // An upper bound: after a lead of F0 to F4 the decoder may settle for three bytes, but it
    // needs to see the fourth to choose. Waiting for it keeps the result independent of where the
    // pieces are cut.
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : (lead & 0x20) ? 3 : 2;
}

// The length of the strict UTF-8 sequence at p (first byte 0x80 or more), or 0.
inline int strictLength(const unsigned char* p, const unsigned char* end) {
    const unsigned lead = p[0];
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || end - p < length)
        return 0;
    for (int i = 1; i < length; ++i)
        if (!continuation(p[i]))
            return 0;
    const unsigned second = p[1];
    // The second byte decides the rest: E0 below A0 and F0 below 90 are overlong, ED above 9F is a
    // surrogate half, and F4 above 8F lies beyond U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

const unsigned char* LenientUtf8::Decode(const unsigned char* p, const unsigned char* end, char16_t*& out) {
    while (p < end) {
        p = copyAscii(p, end, out);
        // Short of the end, copyAscii stops at a byte of 0x80 or more, which decodeSequence
        // requires.
        if (p == end)
            break;
        if (!(p = decodeSequence(p, end, out)))
            return nullptr;
    }
    return end;
}

bool LenientUtf8::Add(const char* data, qsizetype size, QByteArray& out) {
    if (m_failed)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = p + size;
    // A held-back sequence is completed from the piece's first bytes, on its own.
    while (!m_carry.isEmpty() && p < end) {
        m_carry.append(char(*p++));
        if (m_carry.size() >= sequenceLength(static_cast<unsigned char>(m_carry[0]))) {
            // The carry is emptied first because mend may fill it again: F0 80 80 80 is read as
            // three bytes, and the last 80 is held back as a new lead. The loop then goes on
            // completing that one.
            const QByteArray sequence = std::exchange(m_carry, QByteArray());
            const auto* s = reinterpret_cast<const unsigned char*>(sequence.constData());
            mend(s, s + sequence.size(), false, out);
        }
    }
    // A carry that is still held means that the whole piece went into it, so nothing is left to
    // mend.
    if (m_carry.isEmpty())
        mend(p, end, false, out);
    return !m_failed;
}

bool LenientUtf8::Finish(QByteArray& out) {
    const QByteArray sequence = std::exchange(m_carry, QByteArray());
    const auto* s = reinterpret_cast<const unsigned char*>(sequence.constData());
    // With last set nothing is held back any more: a lone C3 is rejected, while F0 80 80 still
    // passes as a three-byte sequence.
    if (!m_failed)
        mend(s, s + sequence.size(), true, out);
    putPendingHalf(out);
    return !m_failed;
}

// Strict runs are copied as they are; anything else is decoded, mended and written again. The
// last bytes, when they may be the start of a sequence that the next piece completes, are held
// back.
void LenientUtf8::mend(const unsigned char* p, const unsigned char* end, bool last, QByteArray& out) {
    while (p < end && !m_failed) {
        const unsigned char* run = asciiEnd(p, end);
        if (run != p) {
            putPendingHalf(out);
            out.append(reinterpret_cast<const char*>(p), run - p);
            p = run;
            continue;
        }
        if (!last && end - p < sequenceLength(*p)) {
            m_carry = QByteArray(reinterpret_cast<const char*>(p), end - p);
            return;
        }
        if (const int length = strictLength(p, end)) {
            // A strict sequence cannot encode a surrogate half, so it is no partner for a waiting
            // one, whose replacement must be written first to keep the order.
            putPendingHalf(out);
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
            continue;
        }
        // decodeSequence writes two units at most, a surrogate pair, so the array cannot overflow.
        char16_t units[2];
        char16_t* unitsEnd = units;
        p = decodeSequence(p, end, unitsEnd);
        if (!p) {
            m_failed = true;
            return;
        }
        for (const char16_t* unit = units; unit < unitsEnd; ++unit)
            putUnit(*unit, out);
    }
}

// Joins halves that were encoded separately: ED A0 BD and ED B8 80 arrive as D83D and DE00 and
// leave as F0 9F 98 80, U+1F600.
void LenientUtf8::putUnit(char16_t unit, QByteArray& out) {
    if (m_highHalf && QChar::isLowSurrogate(unit)) {
        const char32_t c = QChar::surrogateToUcs4(m_highHalf, unit);
        m_highHalf = 0;
        const char bytes[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                              char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        out.append(bytes, 4);
        return;
    }
    // The waiting half did not get its partner, even if this unit is another high half, which then
    // waits in its place.
    putPendingHalf(out);
    if (QChar::isHighSurrogate(unit)) {
        m_highHalf = unit;
        return;
    }
    if (QChar::isLowSurrogate(unit))
        unit = QChar::ReplacementCharacter;
    // Writing the unit in its shortest form is what mends overlong input: C1 81 leaves as the
    // single byte 41.
    if (unit < 0x80) {
        out.append(char(unit));
    } else if (unit < 0x800) {
        const char bytes[] = {char(0xC0 | (unit >> 6)), char(0x80 | (unit & 0x3F))};
        out.append(bytes, 2);
    } else {
        const char bytes[] = {char(0xE0 | (unit >> 12)), char(0x80 | ((unit >> 6) & 0x3F)),
                              char(0x80 | (unit & 0x3F))};
        out.append(bytes, 3);
    }
}

void LenientUtf8::putPendingHalf(QByteArray& out) {
    if (m_highHalf) {
        m_highHalf = 0;
        // The three bytes are U+FFFD in UTF-8.
        out.append("\xEF\xBF\xBD", 3);
    }
}
