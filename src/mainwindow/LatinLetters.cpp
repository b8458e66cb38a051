#include "mainwindow/LatinLetters.h"

#include "mainwindow/RichTextPane.h"
#include "mainwindow/WritingTexts.h"

#include <QTimer>

#include <unicode/translit.h>
#include <unicode/unistr.h>

struct LatinLetters::Engine {
    std::unique_ptr<icu::Transliterator> transliterator;
};

LatinLetters::LatinLetters() = default;

LatinLetters::~LatinLetters() = default;

// Built on first use: ICU's transliterator registry costs the window's start several
// milliseconds, and the Latin line is off until asked for.
const LatinLetters::Engine& LatinLetters::Built() const {
    if (!m_engine) {
        m_engine = std::make_unique<Engine>();
        UErrorCode status = U_ZERO_ERROR;
        // ICU writes a sukun as a ring above the letter (l̊, ẙ): a reader meets no vowel there anyway.
        m_engine->transliterator.reset(icu::Transliterator::createInstance(
            "Arabic-Latin; NFD; [\\u030A] Remove; NFC", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_engine->transliterator.reset();
    }
    return *m_engine;
}

bool LatinLetters::IsValid() const {
    return Built().transliterator != nullptr;
}

namespace {

constexpr char16_t Shadda = 0x0651;

// ICU writes a shadda as a tilde over the vowel (darĩsa): the letter it doubles is written twice
// instead, with the vowels after the second (darrisa).
QString WithShaddaDoubled(const QString& text) {
    QString doubled;
    doubled.reserve(text.size());
    qsizetype letterAt = -1;
    for (const QChar c : text) {
        if (c == QChar(Shadda)) {
            if (letterAt >= 0)
                doubled.insert(letterAt + 1, doubled.at(letterAt));
            continue;
        }
        if (!c.isMark())
            letterAt = doubled.size();
        doubled += c;
    }
    return doubled;
}

} // namespace

QString LatinLetters::Of(const QString& text) const {
    if (text.isEmpty())
        return QString();
    icu::Transliterator* transliterator = Built().transliterator.get();
    if (!transliterator)
        return QString();
    const QString input = WithShaddaDoubled(text);
    icu::UnicodeString letters(reinterpret_cast<const UChar*>(input.utf16()), int32_t(input.size()));
    transliterator->transliterate(letters);
    return QString(reinterpret_cast<const QChar*>(letters.getBuffer()), letters.length());
}

LatinLettersStrip::LatinLettersStrip(RichTextPane* result, RichTextPane* source, const TdmWriting& texts)
    : QLabel(result), m_result(result), m_source(source), m_texts(texts), m_rest(new QTimer(this)) {
    setObjectName(QStringLiteral("labLatinLetters"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(2);
    setToolTip(m_texts.Text(QStringLiteral("strLatinLettersNote")));
    m_rest->setSingleShot(true);
    m_rest->setInterval(RestMs);
    connect(m_rest, &QTimer::timeout, this, &LatinLettersStrip::Follow);
    for (RichTextPane* pane : {result, source})
        connect(pane, &QTextEdit::textChanged, m_rest, qOverload<>(&QTimer::start));
    hide();
}

void LatinLettersStrip::SetOn(bool on) {
    m_on = on;
    m_result->SetFooter(on ? this : nullptr);
    setVisible(on);
    if (on)
        Follow();
}

// The result when it holds Arabic, else the source.
QString LatinLettersStrip::ArabicText() const {
    for (const RichTextPane* pane : {m_result, m_source}) {
        if (pane->IsBusy())
            continue;
        const QString text = pane->GetBodyText().left(MaxCharacters);
        for (const QChar c : text)
            if (c.script() == QChar::Script_Arabic && c.isLetter())
                return text;
    }
    return QString();
}

void LatinLettersStrip::Follow() {
    if (!m_on)
        return;
    m_latin = m_letters.Of(ArabicText()).simplified();
    setText(m_texts.Text(QStringLiteral("strLatinLetters")).arg(m_latin));
    setAccessibleName(text());
}

void LatinLettersStrip::ApplyTexts() {
    setToolTip(m_texts.Text(QStringLiteral("strLatinLettersNote")));
    Follow();
}
