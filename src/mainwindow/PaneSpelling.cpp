/*
 * Keeps a pane's red underlines in step with its text while a worker thread does the checking.
 * Changes and scrolling start a short timer, whose end sends a batch; the answer is stored with
 * its paragraphs, shown, and followed by the next batch, with one batch under way at a time.
 * Generations tell setups apart and serials tell versions of a paragraph apart, so a late answer
 * cannot mark text it was not made for. The stored results live in the document's blocks, and only
 * those on screen become selections of the pane.
 */
#include "mainwindow/PaneSpelling.h"

#include "langres/LangTexts.h"
#include "mainwindow/RichTextPane.h"
#include "platform/Application.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <limits>

namespace {

// Marks the pane's extra selections that are underlines of this class, so that others stay.
constexpr int UnderlineProperty = QTextFormat::UserProperty + 0x5e11;
constexpr int MaxSuggestions = 8;
// The background pass looks at this many paragraphs at most per batch, checked ones included.
constexpr int MaxBlocksLookedAt = 20000;

// The state of one paragraph, attached to its text block and owned by the document, so it
// disappears together with the paragraph.
class BlockSpelling : public QTextBlockUserData {
public:
    quint64 generation = 0;
    quint64 serial = 0; // the text as sent; 0: not sent since it changed
    bool checked = false;
    // Places counted from the start of the paragraph, not of the document, so they stay right when
    // text above is edited.
    QList<SpellRange> misses;
};

BlockSpelling* DataOf(const QTextBlock& block) {
    // The cast is unchecked: no other kind of user data may be set on this document's blocks. The
    // result is null for a paragraph that was never sent.
    return static_cast<BlockSpelling*>(block.userData());
}

QTextCharFormat UnderlineFormat() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    format.setProperty(UnderlineProperty, true);
    return format;
}

bool SameSetup(const SpellSetup& a, const SpellSetup& b) {
    return a.dictionaryFolders == b.dictionaryFolders && a.british == b.british &&
           a.personalFolder == b.personalFolder;
}

} // namespace

PaneSpelling::PaneSpelling(RichTextPane* pane, const LangTexts& texts, const QStringList& moduleFolders)
    : QObject(pane), m_pane(pane), m_texts(texts), m_moduleFolders(moduleFolders), m_rest(new QTimer(this)) {
    // Each start of the single-shot timer begins the wait again, so steady typing sends nothing
    // until it has paused for RestMs.
    m_rest->setSingleShot(true);
    m_rest->setInterval(RestMs);
    connect(m_rest, &QTimer::timeout, this, &PaneSpelling::SendBatch);
    connect(pane->document(), &QTextDocument::contentsChange, this, &PaneSpelling::ContentsChange);
    for (QScrollBar* bar : {pane->verticalScrollBar(), pane->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Results already known appear at once while scrolling; paragraphs that come into view
            // unchecked are sent when the timer ends.
            ShowVisible();
            m_rest->start();
        });
    connect(pane, &RichTextPane::contextMenuPreparing, this, &PaneSpelling::AddMenuItems);
}

PaneSpelling::~PaneSpelling() {
    StopWorker();
}

void PaneSpelling::StartWorker() {
    if (m_worker)
        return;
    m_worker = new SpellWorker(
        m_moduleFolders, this, [this](const SpellWorker::Opened& opened) { Opened(opened); },
        [this](quint64 batch, const QList<QList<SpellRange>>& ranges) { TakeAnswer(batch, ranges); });
    // An object with a parent cannot change threads, so the worker's deletion is tied to the end
    // of its thread instead.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

void PaneSpelling::StopWorker() {
    if (!m_worker)
        return;
    m_thread.quit();
    // Blocks until the thread has ended; only then may the pointer be dropped. The batch under way
    // is forgotten too, since a flag left set would keep SendBatch from sending anything after the
    // next start.
    m_thread.wait();
    m_worker = nullptr;
    m_inFlight = false;
    m_sent.clear();
}

void PaneSpelling::Apply(bool on, const SpellSetup& setup) {
    if (!on) {
        m_on = false;
        StopWorker();
        m_checker.reset();
        m_failure.clear();
        ShowVisible();
        return;
    }
    if (m_on && SameSetup(setup, m_setup))
        return;
    m_on = true;
    m_setup = setup;
    // Raising the number makes all stored results stale without a walk through the document:
    // IsDirty compares each paragraph's generation with this one.
    ++m_generation; // every paragraph is checked again, with the new dictionaries
    m_scanFrom = 0;
    m_edited.clear();
    StartWorker();
    // Runs in the worker's thread, behind calls queued earlier. The setup and generation are
    // copied into the call, so a later Apply cannot alter them.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, setup, generation = m_generation] { worker->Open(setup, generation); },
        Qt::QueuedConnection);
}

void PaneSpelling::Opened(const SpellWorker::Opened& opened) {
    // An answer for a setup that has since been replaced, or that arrives after switching off, is
    // ignored.
    if (opened.generation != m_generation || !m_on)
        return;
    // The old checker ends in the worker's thread: freeing a dictionary takes tens of milliseconds.
    if (m_checker && m_worker)
        QMetaObject::invokeMethod(
            m_worker, [old = std::move(m_checker)] {}, Qt::QueuedConnection);
    m_checker = opened.checker;
    m_failure.clear();
    if (opened.failure)
        m_failure = m_texts.Text(QStringLiteral("strSpellingUnavailable")).arg(opened.failure->package);
    emit dictionariesLoaded();
    // Batches are refused while there is no checker, so the first one has to be started here.
    SendBatch();
}

bool PaneSpelling::Checks(SpellLanguage language) const {
    return m_on && m_checker && m_checker->Checks(language);
}

// A few paragraphs changed (typing) are checked before the background pass goes on; a large
// change (a file, a paste) moves the background pass back to its start. New paragraphs have no
// data and are unchecked by that alone.
void PaneSpelling::ContentsChange(int position, int removed, int added) {
    if (!m_on)
        return; // switching on checks everything anew
    // Keeps the start of the unchecked rest on the same text. With the pass at 1000, replacing 5
    // characters at 200 by 8 moves it to 1003; removing 300 characters at 900 reaches past it, so
    // it falls back to 900. INT_MAX means the pass is finished and is not shifted.
    if (position < m_scanFrom && m_scanFrom != INT_MAX)
        m_scanFrom = position + removed <= m_scanFrom ? m_scanFrom + added - removed : position;
    const QTextDocument* document = m_pane->document();
    const QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    // The reported end can lie beyond the last paragraph, for which findBlock gives an invalid
    // block.
    if (!last.isValid())
        last = document->lastBlock();
    constexpr int FewBlocks = 64;
    // Block numbers 10 to 73 differ by 63 and are queued one by one; 10 to 74 is left to the
    // background pass.
    if (last.blockNumber() - first.blockNumber() < FewBlocks) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            MarkDirty(block);
            // A cursor is kept rather than a position because it moves along with edits made
            // before the paragraph is sent.
            m_edited.append(QTextCursor(block));
            if (block == last)
                break;
        }
    } else {
        // The paragraphs at both ends may have existed before the change and still carry old
        // results, so they are reset explicitly.
        MarkDirty(first);
        MarkDirty(last);
        m_scanFrom = std::min(m_scanFrom, first.position());
    }
    m_rest->start();
}

void PaneSpelling::MarkDirty(const QTextBlock& block) {
    if (BlockSpelling* data = DataOf(block)) {
        data->checked = false;
        // Serials given out start at 1, so 0 matches no sent entry and an answer still on its way
        // is dropped.
        data->serial = 0;
        data->misses.clear();
    }
}

bool PaneSpelling::IsDirty(const QTextBlock& block) const {
    const BlockSpelling* data = DataOf(block);
    // A paragraph with a serial but no result yet is waiting for its answer and does not count as
    // dirty, which keeps it from being sent twice.
    return !data || data->generation != m_generation || (!data->checked && data->serial == 0);
}

// True when the batch is full.
bool PaneSpelling::Take(const QTextBlock& block, QStringList& texts, int& characters) {
    if (!block.isValid() || !IsDirty(block))
        return false;
    BlockSpelling* data = DataOf(block);
    if (!data) {
        data = new BlockSpelling;
        QTextBlock(block).setUserData(data);
    }
    data->generation = m_generation;
    data->serial = ++m_serial;
    data->checked = false;
    data->misses.clear();
    const QString text = block.text();
    texts << text;
    // Appended in step with the texts: TakeAnswer matches the answer's entries to these by index.
    m_sent.append({QTextCursor(block), data->serial});
    characters += int(text.size());
    // Tested after adding, since a paragraph is never split: a batch holding 131071 characters
    // still takes the next paragraph whole and is full only then.
    return characters >= BatchCharacters || texts.size() >= BatchBlocks;
}

// On screen first, then what was typed, then the rest of the text from where the pass stands.
void PaneSpelling::SendBatch() {
    // Returning while a batch is under way loses nothing, because TakeAnswer calls this again and
    // the choice of paragraphs is made afresh then.
    if (!m_on || m_inFlight || !m_worker || !m_checker)
        return;
    QStringList texts;
    int characters = 0;
    const QTextDocument* document = m_pane->document();
    const auto [firstShown, lastShown] = VisibleBlocks();
    bool full = false;
    for (QTextBlock block = document->findBlock(firstShown); block.isValid() && !full; block = block.next()) {
        full = Take(block, texts, characters);
        if (block.position() + block.length() > lastShown)
            break;
    }
    // Typing ten letters queues the same paragraph up to ten times; the first entry takes it and
    // the others are no longer dirty. Entries left when the batch is full wait for the next one.
    while (!full && !m_edited.isEmpty())
        full = Take(m_edited.takeFirst().block(), texts, characters);
    // With INT_MAX no block is found, so a finished pass stays finished.
    QTextBlock block = document->findBlock(m_scanFrom);
    for (int looked = 0; block.isValid() && !full && looked < MaxBlocksLookedAt; ++looked) {
        full = Take(block, texts, characters);
        block = block.next();
    }
    // The block has already been advanced past the last one looked at, so the next batch continues
    // behind it.
    m_scanFrom = block.isValid() ? block.position() : INT_MAX;
    if (texts.isEmpty())
        return;
    m_inFlight = true;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, batch = ++m_batch, texts] { worker->Check(batch, texts); },
        Qt::QueuedConnection);
}

// A paragraph edited since it was sent has a new serial (or none): its answer is dropped.
void PaneSpelling::TakeAnswer(quint64 batch, const QList<QList<SpellRange>>& ranges) {
    if (batch != m_batch)
        return;
    m_inFlight = false;
    // The order is that of sending. The cursor finds the paragraph even if text above it has moved
    // it.
    for (qsizetype i = 0; i < m_sent.size() && i < ranges.size(); ++i) {
        BlockSpelling* data = DataOf(m_sent.at(i).at.block());
        if (data && data->serial == m_sent.at(i).serial && data->generation == m_generation) {
            data->checked = true;
            data->misses = ranges.at(i);
        }
    }
    // Must happen before SendBatch, which appends the next batch's paragraphs to this list.
    m_sent.clear();
    ShowVisible();
    emit checked();
    SendBatch();
}

// The first and last document positions on screen. The widget's own hit test walks the laid-out
// paragraphs one by one, which for a long text costs more the further its layout has come: the
// paragraphs' places are searched by halves instead. Those not laid out yet count as below.
std::pair<int, int> PaneSpelling::VisibleBlocks() const {
    const QTextDocument* document = m_pane->document();
    const qreal top = m_pane->verticalScrollBar()->value();
    const qreal bottom = top + m_pane->viewport()->height();
    // Read from the paragraph's own layout, which asks for no layout that has not been done.
    const auto topOf = [&](int number) {
        const QTextLayout* laidOut = document->findBlockByNumber(number).layout();
        // An empty layout counts as infinitely far down. The first paragraph is exempt, so the
        // search always has a valid answer to fall back on.
        return laidOut->lineCount() == 0 && number > 0 ? std::numeric_limits<qreal>::max()
                                                       : laidOut->position().y();
    };
    int low = 0;
    int high = document->blockCount() - 1;
    while (low < high) { // the last paragraph that begins at or above the top
        // Rounded up so that the range shrinks every time: with low 3 and high 4 the middle is 4.
        // Rounded down it would be 3, and setting low to 3 again would loop forever.
        const int middle = low + (high - low + 1) / 2;
        if (topOf(middle) <= top)
            low = middle;
        else
            high = middle - 1;
    }
    QTextBlock first = document->findBlockByNumber(low);
    QTextBlock last = first;
    while (last.next().isValid() && topOf(last.next().blockNumber()) < bottom)
        last = last.next();
    // The length includes the paragraph separator, so the last position is one less: a paragraph
    // at 100 with length 10 ends at 109.
    return {first.position(), last.position() + last.length() - 1};
}

// Rebuilds the underlines for the screen. The pane's list is replaced as a whole, so selections of
// other origin are copied over first; when spelling is off, they are all that remains.
void PaneSpelling::ShowVisible() {
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection& selection : m_pane->extraSelections())
        if (!selection.format.hasProperty(UnderlineProperty))
            selections.append(selection);
    if (m_on && m_checker) {
        static const QTextCharFormat format = UnderlineFormat();
        const auto [firstShown, lastShown] = VisibleBlocks();
        for (QTextBlock block = m_pane->document()->findBlock(firstShown); block.isValid();
             block = block.next()) {
            const BlockSpelling* data = DataOf(block);
            if (data && data->checked && data->generation == m_generation)
                for (const SpellRange& miss : data->misses) {
                    QTextCursor cursor(block);
                    // For a paragraph at 100, a miss with start 4 and length 5 selects positions
                    // 104 to 109.
                    cursor.setPosition(block.position() + miss.start);
                    cursor.setPosition(block.position() + miss.start + miss.length, QTextCursor::KeepAnchor);
                    selections.append({cursor, format});
                }
            if (block.position() + block.length() > lastShown)
                break;
        }
    }
    m_pane->setExtraSelections(selections);
}

QList<QTextCursor> PaneSpelling::Underlined() const {
    QList<QTextCursor> underlined;
    // Reads the selections back from the pane, so the result covers what ShowVisible last
    // underlined, not misspellings further off screen.
    for (const QTextEdit::ExtraSelection& selection : m_pane->extraSelections())
        if (selection.format.hasProperty(UnderlineProperty))
            underlined.append(selection.cursor);
    return underlined;
}

// After a word is added or ignored, the paragraphs that had a misspelling are checked again.
void PaneSpelling::RecheckFlagged() {
    for (QTextBlock block = m_pane->document()->begin(); block.isValid(); block = block.next())
        if (BlockSpelling* data = DataOf(block); data && data->checked && !data->misses.isEmpty())
            MarkDirty(block);
    // Flagged paragraphs can stand anywhere, so the pass starts over; Take skips those whose
    // results still hold.
    m_scanFrom = 0;
    SendBatch();
}

void PaneSpelling::AddMenuItems(QMenu* menu, const QPoint& at) {
    if (!m_on || !m_checker)
        return;
    // The point comes in the pane's coordinates, while the hit test expects those of the viewport.
    const QTextCursor pointed = m_pane->cursorForPosition(m_pane->viewport()->mapFrom(m_pane, at));
    const QTextBlock block = pointed.block();
    const BlockSpelling* data = DataOf(block);
    if (!data || !data->checked)
        return;
    const int offset = pointed.position() - block.position();
    for (const SpellRange& miss : data->misses) {
        // Both edges count as part of the word: with start 4 and length 5, offsets 4 to 9 match.
        if (offset < miss.start || offset > miss.start + miss.length)
            continue;
        QTextCursor word(block);
        word.setPosition(block.position() + miss.start);
        word.setPosition(block.position() + miss.start + miss.length, QTextCursor::KeepAnchor);
        const QString text = word.selectedText();
        // Everything below is inserted before this action, so the entries stand above the menu's
        // existing ones in the order they are created.
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = m_checker->Suggestions(text).mid(0, MaxSuggestions);
        for (const QString& suggestion : suggestions) {
            QAction* item = new QAction(suggestion, menu);
            item->setObjectName(QStringLiteral("miSpellSuggestion"));
            // One insertion: Ctrl+Z brings the word back.
            connect(item, &QAction::triggered, this, [word, text, suggestion]() mutable {
                // The text may have changed since the menu was built; the replacement is made only
                // if the cursor still selects the same word.
                if (word.selectedText() == text)
                    word.insertText(suggestion);
            });
            menu->insertAction(first, item);
        }
        if (suggestions.isEmpty()) {
            QAction* none = new QAction(m_texts.Text(QStringLiteral("strSpellNoSuggestions")), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        QAction* add = new QAction(m_texts.Text(QStringLiteral("strSpellAdd")), menu);
        add->setObjectName(QStringLiteral("miSpellAdd"));
        connect(add, &QAction::triggered, this, [this, text] { AddToDictionary(text); });
        menu->insertAction(first, add);
        QAction* ignore = new QAction(m_texts.Text(QStringLiteral("strSpellIgnore")), menu);
        ignore->setObjectName(QStringLiteral("miSpellIgnore"));
        connect(ignore, &QAction::triggered, this, [this, text] {
            // Spelling may have been switched off after the menu was built, which leaves no
            // checker.
            if (m_checker)
                m_checker->Ignore(text);
            RecheckFlagged();
        });
        menu->insertAction(first, ignore);
        menu->insertSeparator(first);
        return;
    }
}

void PaneSpelling::AddToDictionary(const QString& word) {
    if (!m_checker)
        return;
    // An empty result means success. On a failure the user is told whether the list was busy or
    // could not be written, and the word stays underlined because nothing is checked again.
    if (const std::optional<SpellListFailure> failure = m_checker->AddToDictionary(word)) {
        const QString path = QDir::toNativeSeparators(failure->path);
        QMessageBox::warning(
            m_pane, Application::Title(),
            failure->busy
                ? m_texts.Text(QStringLiteral("strSpellListBusy")).arg(word, path)
                : m_texts.Text(QStringLiteral("strSpellListNotWritten")).arg(word, path, failure->cause));
        return;
    }
    RecheckFlagged();
}
