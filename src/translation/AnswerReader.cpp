/*
 * Parses JSON as a state machine that can pause wherever a piece ends, and copies out just the
 * strings that form the translation. Add sends each piece through the UTF-8 decoder to feed, which
 * gives string, number and literal bytes to their scanners and the rest to structural. Open
 * containers lie on m_stack; the role childRole finds for a new value decides which text m_target
 * points to. A failure is final. Finish comes once, after the last Add, and an instance reads one
 * body, because nothing resets its state.
 */
#include "translation/AnswerReader.h"

#include "translation/ResultParser.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ConnectionClosed[] = "Connection Closed Gracefully.";
// Bounds how much decoded text m_strict holds at a time, however large a piece is: 200000 bytes
// take four rounds.
constexpr qsizetype Slice = 1 << 16;
constexpr std::size_t NestingLimit = 1024;
// A key longer than this is neither "sentences" nor "trans".
constexpr qsizetype LongestKey = 16;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void AnswerReader::Add(const char* data, qsizetype size) {
    // Keeps the first 30 bytes at most, since sizeof counts the phrase's 29 characters and its
    // terminator. Once m_head is full the count is 0, not negative.
    m_head.append(data, std::min(size, qsizetype(sizeof ConnectionClosed) - m_head.size()));
    m_size += size;
    // Bytes after the first value are still read: one that the decoder rejects rejects the body.
    for (qsizetype offset = 0; offset < size && m_state != State::Failed; offset += Slice) {
        m_strict.truncate(0);
        if (!m_utf8.Add(data + offset, std::min(Slice, size - offset), m_strict))
            fail();
        else
            feed(m_strict.constData(), m_strict.constData() + m_strict.size());
    }
}

bool AnswerReader::Finish(QString& resultText) {
    resultText.clear();
    m_strict.truncate(0);
    // Ending the decoder may still yield bytes, which are fed before the state is judged. A body
    // cut off inside a value has not reached Done and gives false.
    if (m_state == State::Failed || !m_utf8.Finish(m_strict))
        return false;
    feed(m_strict.constData(), m_strict.constData() + m_strict.size());
    if (m_state != State::Done)
        return false;
    // An object with an empty "sentences" array succeeds with an empty text. Of the array shapes,
    // A wins when both occur: [[["Hi"]]] fills m_textA, [[[[["Hi"]]]]] fills m_textB, and
    // [[[[["Hi"]]],["Yo"]]] gives "Yo".
    if (m_rootObject && m_sentencesArray)
        resultText = std::move(m_text);
    else if (!m_rootObject && (m_foundA || m_foundB))
        resultText = std::move(m_foundA ? m_textA : m_textB);
    else
        return false;
    MendLoneSurrogates(resultText);
    return true;
}

bool AnswerReader::IsConnectionClosedAnswer() const {
    return m_size == qsizetype(sizeof ConnectionClosed) - 1 && m_head == ConnectionClosed;
}

void AnswerReader::feed(const char* p, const char* end) {
    if (m_state == State::Start && p != end) {
        // The decoder hands over whole sequences, so a byte order mark is not split between two
        // calls and one look at the first bytes is enough.
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        m_state = State::RootValue;
    }
    while (p < end && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::String:
            p = stringBytes(p, end);
            break;
        case State::Escape:
            escaped(*p++);
            break;
        case State::Hex:
            hexDigit(*p++);
            break;
        case State::Literal:
            // beginValue has taken the word's first letter; m_literal points at the next one
            // expected and keeps its place when a piece ends inside the word.
            if (*p++ != *m_literal++)
                fail();
            else if (*m_literal == '\0')
                valueDone();
            break;
        case State::Number:
            // The byte that ends a number stays unread, and the loop looks at it again in the new
            // state: in [12] the bracket first ends the number and then closes the array.
            if (numberByte(*p))
                ++p;
            else
                endNumber();
            break;
        default:
            if (isSpace(*p) || structural(*p))
                ++p;
            break;
        }
    }
}

// A byte between values; false when it starts a number and is to be read again as its part.
bool AnswerReader::structural(char c) {
    const bool inObject = !m_stack.empty() && m_stack.back().object;
    switch (m_state) {
    case State::RootValue:
        if (c == '{' || c == '[') {
            m_rootObject = c == '{';
            push(m_rootObject, m_rootObject ? Role::RootObject : Role::RootArray);
        } else {
            fail();
        }
        return true;
    case State::FirstKeyOrEnd:
    case State::Key:
        if (c == '"') {
            m_inKey = true;
            m_key.clear();
            m_target = &m_key;
            m_state = State::String;
        } else if (c == '}' && m_state == State::FirstKeyOrEnd) {
            endContainer();
        } else {
            fail();
        }
        return true;
    case State::Colon:
        if (c == ':')
            m_state = State::Value;
        else
            fail();
        return true;
    case State::FirstElementOrEnd:
        // Accepts the end of an empty array. After a comma the state is Value, where beginValue
        // refuses the bracket, so [] passes and [1,] fails. Keys follow the same rule with
        // FirstKeyOrEnd and Key.
        if (c == ']') {
            endContainer();
            return true;
        }
        return beginValue(c);
    case State::Value:
        return beginValue(c);
    case State::AfterValue:
        if (c == ',')
            m_state = inObject ? State::Key : State::Value;
        else if (c == (inObject ? '}' : ']'))
            endContainer();
        else
            fail();
        return true;
    default:
        fail();
        return true;
    }
}

bool AnswerReader::beginValue(char c) {
    Frame& parent = m_stack.back();
    // The index starts at -1, so the first element gets 0. All use of `parent` has to come before
    // push, which may move the vector it refers into.
    if (!parent.object)
        ++parent.index;
    const Role role = childRole(parent, c);
    switch (c) {
    case '{':
    case '[':
        push(c == '{', role);
        return true;
    case '"':
        m_inKey = false;
        m_target = role == Role::SentenceText ? &m_text
                   : role == Role::TextA      ? &m_textA
                   : role == Role::TextB      ? &m_textB
                                              : nullptr;
        m_state = State::String;
        return true;
    case 'n':
        m_literal = "ull";
        m_state = State::Literal;
        return true;
    case 't':
        m_literal = "rue";
        m_state = State::Literal;
        return true;
    case 'f':
        m_literal = "alse";
        m_state = State::Literal;
        return true;
    case ',':
    case ']':
    case '}':
        fail();
        return true;
    default:
        // Any other character is tried as a number and not yet consumed. An x fits no part of one,
        // so m_number stays empty, endNumber cannot convert it and the body fails.
        m_number.clear();
        m_numberPart = NumberPart::Start;
        m_state = State::Number;
        return false;
    }
}

// The role of the value that starts with c in `parent`, and what its start changes: a later
// "sentences" or "trans" member replaces an earlier one, as the last of duplicate keys counts.
AnswerReader::Role AnswerReader::childRole(Frame& parent, char c) {
    switch (parent.role) {
    case Role::RootObject:
        if (parent.key != Key::Sentences)
            return Role::None;
        m_text.clear();
        m_sentencesArray = c == '[';
        return m_sentencesArray ? Role::Sentences : Role::None;
    case Role::Sentences:
        return c == '{' ? Role::Sentence : Role::None;
    case Role::Sentence:
        if (parent.key != Key::Trans)
            return Role::None;
        // Cuts back to the text's length at the start of this sentence. With 6 units from earlier
        // sentences, "trans":"a","trans":"bc" makes 7, is cut to 6 and ends at 8; a last "trans"
        // that is no string leaves 6.
        m_text.truncate(parent.mark);
        parent.transIsString = c == '"';
        return parent.transIsString ? Role::SentenceText : Role::None;
    case Role::RootArray:
        return parent.index == 0 && c == '[' ? Role::EntriesA : Role::None;
    case Role::EntriesA:
        return c != '[' ? Role::None : parent.index == 0 ? Role::FirstEntryA : Role::EntryA;
    case Role::EntryA:
    case Role::FirstEntryA:
        if (parent.index != 0)
            return Role::None;
        if (c == '"') {
            m_foundA = true;
            return Role::TextA;
        }
        return c == '[' && parent.role == Role::FirstEntryA ? Role::EntriesB : Role::None;
    case Role::EntriesB:
        return c == '[' ? Role::EntryB : Role::None;
    case Role::EntryB:
        if (parent.index != 0 || c != '"')
            return Role::None;
        m_foundB = true;
        return Role::TextB;
    default:
        return Role::None;
    }
}

void AnswerReader::push(bool object, Role role) {
    // Counts the containers already open: the 1024th is still accepted, the 1025th fails.
    if (m_stack.size() >= NestingLimit)
        return fail();
    m_stack.push_back({object, role});
    m_stack.back().mark = m_text.size();
    m_state = object ? State::FirstKeyOrEnd : State::FirstElementOrEnd;
}

void AnswerReader::endContainer() {
    const Frame frame = m_stack.back();
    m_stack.pop_back();
    if (frame.role == Role::Sentence && !frame.transIsString)
        m_text.truncate(frame.mark);
    valueDone();
}

void AnswerReader::valueDone() {
    m_state = m_stack.empty() ? State::Done : State::AfterValue;
}

// Plain bytes up to the next quote or backslash go to the string's text in one step.
const char* AnswerReader::stringBytes(const char* p, const char* end) {
    const char* quote = static_cast<const char*>(std::memchr(p, '"', std::size_t(end - p)));
    const char* const stop = quote ? quote : end;
    // The backslash is sought only before the quote found, so in a\"b the quote does not end the
    // string: the run is a, and escaped takes the quote. With neither in reach the state stays
    // String for the next piece.
    const char* backslash = static_cast<const char*>(std::memchr(p, '\\', std::size_t(stop - p)));
    const char* const runEnd = backslash ? backslash : stop;
    append(p, runEnd);
    if (runEnd == end)
        return end;
    if (*runEnd == '"')
        endString();
    else
        m_state = State::Escape;
    return runEnd + 1;
}

// Escapes as Qt reads them: the usual ones, \uXXXX as one UTF-16 unit, and any other ASCII
// character as itself; a byte of a longer sequence cannot follow a backslash.
void AnswerReader::escaped(char c) {
    // Both tables run in step: the index found in From picks the unit in To, so n gives a line
    // feed. A zero byte is kept away from strchr, which would match the terminator, and is
    // appended as itself.
    static constexpr char From[] = "\"\\/bfnrt";
    static constexpr char To[] = "\"\\/\b\f\n\r\t";
    m_state = State::String;
    if (c == 'u') {
        m_hex = 0;
        m_hexDigits = 0;
        m_state = State::Hex;
    } else if (const char* known = c ? std::strchr(From, c) : nullptr) {
        append(char16_t(To[known - From]));
    } else if (static_cast<unsigned char>(c) < 0x80) {
        append(char16_t(c));
    } else {
        fail();
    }
}

void AnswerReader::hexDigit(char c) {
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (value < 0)
        return fail();
    m_hex = char16_t(m_hex << 4 | value);
    if (++m_hexDigits == 4) {
        append(m_hex);
        m_state = State::String;
    }
}

void AnswerReader::endString() {
    m_target = nullptr;
    if (!m_inKey)
        return valueDone();
    m_inKey = false;
    // The key is stored in the object's own frame, so it is there when childRole judges the value,
    // and the keys of a nested object do not overwrite it.
    m_stack.back().key = m_key == QLatin1String("sentences") ? Key::Sentences
                         : m_key == QLatin1String("trans")   ? Key::Trans
                                                             : Key::Other;
    m_state = State::Colon;
}

// Numbers are scanned as Qt scans them (sign, integer, fraction, exponent, each optional) and
// taken when QByteArray takes them as a double (which it does for every whole number it takes).
bool AnswerReader::numberByte(char c) {
    const bool digit = c >= '0' && c <= '9';
    // Here continue tries the same byte on the next part, while break takes it into m_number. For
    // -0.5 the parts left behind are Int, Point, Fraction and Fraction. In 01 the zero leads to
    // Point, which does not take the 1; the number ends as 0 and the 1 then fails in AfterValue.
    for (;;) {
        switch (m_numberPart) {
        case NumberPart::Start:
            m_numberPart = NumberPart::Int;
            if (c == '-')
                break;
            continue;
        case NumberPart::Int:
            m_numberPart = c == '0' ? NumberPart::Point : NumberPart::IntDigits;
            if (c == '0')
                break;
            continue;
        case NumberPart::IntDigits:
            if (digit)
                break;
            m_numberPart = NumberPart::Point;
            continue;
        case NumberPart::Point:
            m_numberPart = c == '.' ? NumberPart::Fraction : NumberPart::Exponent;
            if (c == '.')
                break;
            continue;
        case NumberPart::Fraction:
            if (digit)
                break;
            m_numberPart = NumberPart::Exponent;
            continue;
        case NumberPart::Exponent:
            if (c != 'e' && c != 'E')
                return false;
            m_numberPart = NumberPart::ExponentSign;
            break;
        case NumberPart::ExponentSign:
            m_numberPart = NumberPart::ExponentDigits;
            if (c == '-' || c == '+')
                break;
            continue;
        case NumberPart::ExponentDigits:
            if (!digit)
                return false;
            break;
        }
        m_number.append(c);
        return true;
    }
}

void AnswerReader::endNumber() {
    bool ok = false;
    // A lone minus gets through the scan but not through this conversion, which also refuses a
    // value too large for a double, such as 1e999.
    m_number.toDouble(&ok);
    m_number.clear();
    if (ok)
        valueDone();
    else
        fail();
}

// A text gets room for the rest of an announced body when it starts, at most a unit a byte, so
// that it never grows by moving: only what is written of it is resident.
bool AnswerReader::appending() {
    // Without a target the value is read for its syntax only. A key that stops growing is already
    // longer than either name looked for, so cutting it cannot make it match.
    if (!m_target || (m_inKey && m_key.size() > LongestKey))
        return false;
    // The text is null before its first append and again after clear, so room is reserved once for
    // each start. Without an announced length m_expected is 0 and the text grows as needed.
    if (m_target->isNull() && !m_inKey && m_expected > m_size)
        m_target->reserve(m_expected - m_size);
    return true;
}

// The bytes are strict UTF-8 of whole sequences, decoded in slices that end between sequences.
void AnswerReader::append(const char* p, const char* end) {
    if (p == end || !appending())
        return;
    char16_t units[4096];
    const auto* in = reinterpret_cast<const unsigned char*>(p);
    const auto* const inEnd = reinterpret_cast<const unsigned char*>(end);
    while (in < inEnd) {
        // 4096 bytes decode to at most 4096 units, which is what the buffer holds. The end moves
        // back to the start of a sequence: a three-byte character at offset 4094 would be split at
        // 4096, so the slice stops at 4094.
        const auto* sliceEnd = inEnd - in > 4096 ? in + 4096 : inEnd;
        while (sliceEnd < inEnd && (*sliceEnd & 0xC0) == 0x80)
            --sliceEnd;
        char16_t* out = units;
        LenientUtf8::Decode(in, sliceEnd, out);
        m_target->append(reinterpret_cast<const QChar*>(units), out - units);
        in = sliceEnd;
    }
}

void AnswerReader::append(char16_t unit) {
    if (appending())
        m_target->append(QChar(unit));
}
