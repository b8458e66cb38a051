#pragma once

#include <QLabel>
#include <QString>

#include <memory>

class QTimer;
class RichTextPane;
class TdmWriting;

// Arabic in Latin letters through ICU's Arabic-Latin transliterator, offline. Vowel marks that
// the text has are written as vowels (tanwin as a raised n); unmarked Arabic has no short vowels
// to write.
class LatinLetters {
public:
    LatinLetters();
    ~LatinLetters();
    LatinLetters(const LatinLetters&) = delete;
    LatinLetters& operator=(const LatinLetters&) = delete;

    // False when ICU has no such transliterator.
    bool IsValid() const;
    QString Of(const QString& text) const;

private:
    struct Engine; // ICU's transliterator
    const Engine& Built() const;
    mutable std::unique_ptr<Engine> m_engine;
};

// The line under the result pane, inside its frame, that shows the Arabic side (the source or
// the result, whichever is Arabic) in Latin letters, marked as approximate. It follows the panes'
// text once typing rests; only the beginning of a long text is written out, as the line shows.
class LatinLettersStrip : public QLabel {
    Q_OBJECT
public:
    LatinLettersStrip(RichTextPane* result, RichTextPane* source, const TdmWriting& texts);

    void SetOn(bool on);
    // Its texts again, from the language file its data module now reads.
    void ApplyTexts();
    bool IsOn() const { return m_on; }
    // What the line says now, for its reader.
    QString Latin() const { return m_latin; }

    static constexpr int MaxCharacters = 2000;
    static constexpr int RestMs = 200;

private:
    void Follow();
    QString ArabicText() const;

    RichTextPane* m_result;
    RichTextPane* m_source;
    const TdmWriting& m_texts;
    LatinLetters m_letters;
    QTimer* m_rest;
    bool m_on = false;
    QString m_latin;
};
