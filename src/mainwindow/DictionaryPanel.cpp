/*
 * Shows either a plain sentence or formatted dictionary entries in one text view. ShowOutcome
 * chooses: a found result is built line by line through AddLine, anything else becomes a sentence
 * by way of PlainText(). Either path replaces what the view held before.
 */
#include "mainwindow/DictionaryPanel.h"

#include "dictionary/Dictionary.h"
#include "ui_DictionaryPanel.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A new block (the document's first one for the first line) in the given direction.
void AddLine(QTextCursor& cursor, const QString& text, Qt::LayoutDirection direction,
             const QTextCharFormat& format) {
    if (!cursor.atStart())
        cursor.insertBlock();
    // insertBlock() carries the previous block's format over, so the direction is set for every
    // line; otherwise a right-to-left sense would turn the next entry's lines too.
    QTextBlockFormat block;
    block.setLayoutDirection(direction);
    cursor.setBlockFormat(block);
    cursor.insertText(text, format);
}

} // namespace

DictionaryPanel::DictionaryPanel(QWidget* parent)
    : QFrame(parent), m_ui(std::make_unique<Ui::DictionaryPanel>()) {
    m_ui->setupUi(this);
}

DictionaryPanel::~DictionaryPanel() = default;

void DictionaryPanel::ShowWaiting(const QString& text) {
    ShowSentence(text);
}

void DictionaryPanel::ShowOutcome(const DictionaryOutcome& outcome) {
    if (outcome.result == DictionaryOutcome::Result::Found)
        ShowEntries(outcome);
    else
        ShowSentence(outcome.PlainText());
}

void DictionaryPanel::SetTextSize(int pixels) {
    // The size lives in the document's default font; the entries' formats set only colour and
    // weight, so they follow it.
    QFont font = m_ui->edDictionary->document()->defaultFont();
    font.setPixelSize(pixels);
    m_ui->edDictionary->document()->setDefaultFont(font);
}

QString DictionaryPanel::Text() const {
    return m_ui->edDictionary->toPlainText();
}

// The headword line carries a pronunciation in Latin letters, so its direction is its own; the
// senses take the direction the entry found for them.
void DictionaryPanel::ShowEntries(const DictionaryOutcome& outcome) {
    QTextDocument* document = m_ui->edDictionary->document();
    document->clear();
    QTextCursor cursor(document);
    QTextCharFormat source;
    source.setForeground(palette().color(QPalette::PlaceholderText));
    QTextCharFormat headword;
    headword.setFontWeight(QFont::Bold);
    const QTextCharFormat sense;
    for (const DictionaryEntry& entry : outcome.entries) {
        AddLine(cursor, entry.description.isEmpty() ? entry.database : entry.description, Qt::LeftToRight,
                source);
        const QStringList lines = entry.text.split(QLatin1Char('\n'));
        // split() gives at least one part even for an empty text, so first() is valid. "a\nb\nc"
        // gives the headword a and the senses b and c.
        AddLine(cursor, lines.first(), Qt::LayoutDirectionAuto, headword);
        for (qsizetype i = 1; i < lines.size(); ++i)
            AddLine(cursor, lines[i], entry.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, sense);
    }
    // Puts the view's own cursor at the top, so that a long list is read from its first entry.
    m_ui->edDictionary->moveCursor(QTextCursor::Start);
}

void DictionaryPanel::ShowSentence(const QString& text) {
    m_ui->edDictionary->setPlainText(text);
}
