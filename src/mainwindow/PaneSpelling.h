#pragma once

#include "mainwindow/SpellWorker.h"
#include "spelling/SpellChecker.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTextCursor>
#include <QThread>

#include <climits>
#include <memory>
#include <optional>

class LangTexts;
class QMenu;
class QTextBlock;
class QTimer;
class RichTextPane;

// The spelling of one pane: the words its dictionaries do not know get a red wave. The text is
// sent to the worker's thread in small batches of paragraphs, those on screen first, and each
// answer underlines what is shown, so that neither a key nor a 64 MiB text waits for the check.
// A paragraph that changes is checked again; its old answer, should it still arrive, is dropped.
// The pane's context menu offers the suggestions for the word under the pointer (one edit that
// Ctrl+Z undoes), "Add to dictionary" and "Ignore".
class PaneSpelling : public QObject {
    Q_OBJECT
public:
    PaneSpelling(RichTextPane* pane, const LangTexts& texts, const QStringList& moduleFolders);
    // Waits for the worker's current step (a batch, or the dictionaries' load) to end.
    ~PaneSpelling() override;

    // Off: no underline, nothing checked, the module not loaded. A new setup loads the
    // dictionaries again and checks the whole text again.
    void Apply(bool on, const SpellSetup& setup);
    bool IsOn() const { return m_on; }
    // After the dictionaries' load: whether that language is checked.
    bool Checks(SpellLanguage language) const;
    // Why spelling is not checked at all (the module is missing); empty otherwise.
    QString Failure() const { return m_failure; }
    // The misspelled words as the pane shows them now: each with its place in the document.
    QList<QTextCursor> Underlined() const;
    // Nothing waits to be checked: the whole text has its answer.
    bool IsIdle() const { return !m_inFlight && m_edited.isEmpty() && m_scanFrom == INT_MAX; }

    // How much text one batch holds at most.
    static constexpr int BatchCharacters = 128 * 1024;
    static constexpr int BatchBlocks = 2048;
    // Typing rests this long before the change is sent.
    static constexpr int RestMs = 60;

signals:
    void dictionariesLoaded();
    // A batch's answer is shown.
    void checked();

private:
    struct Sent {
        QTextCursor at;
        quint64 serial;
    };

    void StartWorker();
    void StopWorker();
    void Opened(const SpellWorker::Opened& opened);
    void ContentsChange(int position, int removed, int added);
    void MarkDirty(const QTextBlock& block);
    bool IsDirty(const QTextBlock& block) const;
    void SendBatch();
    bool Take(const QTextBlock& block, QStringList& texts, int& characters);
    void TakeAnswer(quint64 batch, const QList<QList<SpellRange>>& ranges);
    std::pair<int, int> VisibleBlocks() const;
    void ShowVisible();
    void RecheckFlagged();
    void AddMenuItems(QMenu* menu, const QPoint& at);
    void AddToDictionary(const QString& word);

    RichTextPane* m_pane;
    const LangTexts& m_texts;
    QStringList m_moduleFolders;
    bool m_on = false;
    SpellSetup m_setup;
    QThread m_thread;
    SpellWorker* m_worker = nullptr;
    std::shared_ptr<SpellChecker> m_checker;
    QString m_failure;
    quint64 m_generation = 0; // each setup's answers are its own
    quint64 m_serial = 0;
    quint64 m_batch = 0;
    bool m_inFlight = false;
    QList<Sent> m_sent;
    QList<QTextCursor> m_edited; // paragraphs changed by typing, checked before the rest
    int m_scanFrom = 0;          // the background pass: where the unchecked rest begins
    QTimer* m_rest;
};
