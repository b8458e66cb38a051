#pragma once

#include "translation/AnswerSink.h"
#include "translation/LenientUtf8.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Reads the translation out of an answer body while it arrives, keeping nothing of the body but
// the translation's text: a 50 MiB answer costs little more than its text in UTF-16.
//
// What it reads is what QJsonDocument reads of the body's first JSON value (text after it is
// ignored), as the answer decoder sees the bytes: the same syntax (escapes and numbers as Qt
// takes them, nesting up to 1024 levels, the last of duplicate keys), and the same shapes as
// ResultParser describes: the "trans" strings of the "sentences" array of an object, or one of
// the two array shapes.
class AnswerReader : public AnswerSink {
public:
    void Expect(qint64 length) override { m_expected = length; }
    void Add(const char* data, qsizetype size) override;
    // After the last piece: the translation, with each surrogate half that has no partner shown
    // as U+FFFD; false, and an empty text, when the answer holds none.
    bool Finish(QString& resultText);
    // The body is "Connection Closed Gracefully." and nothing else.
    bool IsConnectionClosedAnswer() const;

private:
    enum class State : std::uint8_t {
        Start,
        RootValue,
        Value,
        FirstElementOrEnd,
        FirstKeyOrEnd,
        Key,
        Colon,
        AfterValue,
        String,
        Escape,
        Hex,
        Literal,
        Number,
        Done,
        Failed
    };
    // What a value is to the translation.
    enum class Role : std::uint8_t {
        None,
        RootObject,
        RootArray,
        Sentences,    // the object's "sentences" array
        Sentence,     // an object in it
        SentenceText, // its "trans" string
        EntriesA,     // the root array's first element, an array of entries
        EntryA,       // an array in it, whose first element may be a string
        FirstEntryA,  // the first of them, which may also hold the entries of the nested shape
        TextA,
        EntriesB,
        EntryB,
        TextB
    };
    enum class Key : std::uint8_t { Other, Sentences, Trans };
    enum class NumberPart : std::uint8_t {
        Start,
        Int,
        IntDigits,
        Point,
        Fraction,
        Exponent,
        ExponentSign,
        ExponentDigits
    };
    struct Frame {
        bool object;
        Role role;
        Key key = Key::Other;
        int index = -1;
        qsizetype mark = 0;
        bool transIsString = false;
    };

    void feed(const char* p, const char* end);
    bool structural(char c);
    bool beginValue(char c);
    Role childRole(Frame& parent, char c);
    void push(bool object, Role role);
    void endContainer();
    void valueDone();
    const char* stringBytes(const char* p, const char* end);
    void escaped(char c);
    void hexDigit(char c);
    void endString();
    bool numberByte(char c);
    void endNumber();
    void append(const char* p, const char* end);
    void append(char16_t unit);
    bool appending();
    void fail() { m_state = State::Failed; }

    LenientUtf8 m_utf8;
    QByteArray m_strict;
    QByteArray m_head;
    qint64 m_size = 0;
    qint64 m_expected = 0;
    State m_state = State::Start;
    std::vector<Frame> m_stack;
    QString* m_target = nullptr;
    bool m_inKey = false;
    QString m_key;
    char16_t m_hex = 0;
    int m_hexDigits = 0;
    const char* m_literal = nullptr;
    QByteArray m_number;
    NumberPart m_numberPart = NumberPart::Start;
    bool m_rootObject = false;
    bool m_sentencesArray = false;
    bool m_foundA = false;
    bool m_foundB = false;
    QString m_text;
    QString m_textA;
    QString m_textB;
};
