// The translate command of the main window: the session runs the exchange off the GUI thread,
// the window keeps painting, and nothing else of the window can start until the outcome is shown.
#include "core/TranslationDirection.h"
#include "mainwindow/Clipboard.h"
#include "mainwindow/InputGuard.h"
#include "mainwindow/PaneNote.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/VowelMarks.h"
#include "mainwindow/frm_Main.h"
#include "settings/Params.h"
#include "translation/Translation.h"
#include "ui_frm_Main.h"

#include <QCloseEvent>

namespace {

// A service that wants fewer requests: another one, not ticked yet, could take them.
TranslationOutcome WithNextStep(TranslationOutcome outcome, const QString& nextStep) {
    if (outcome.result == TranslationOutcome::Result::Failed && outcome.tooManyRequests &&
        Params.Services.LeavesOneOut())
        outcome.cause += QLatin1Char('\n') + nextStep;
    return outcome;
}

} // namespace

void TfrmMain::btnTranslateClick() {
    if (IsTranslating())
        CancelTranslation();
    else
        DoTranslate();
}

void TfrmMain::DoTranslate(const QString& front) {
    if (IsTranslating())
        return;
    ApplyDirection();
    FSourceText = TrimSourceText(m_ui->E1->GetBodyText());
    FollowTextDirection();
    if (FSourceText.isEmpty()) {
        m_ui->e2->setFocus();
        return;
    }
    // The wait text and the outcome are one edit of the result pane: Ctrl+Z brings back what it
    // held before.
    m_ui->e2->ReplaceBodyText(Text(QStringLiteral("strWaiting")));
    // Drawn now, before the request leaves.
    m_ui->e2->viewport()->repaint();
    m_ui->btnTranslate->setText(Text(QStringLiteral("strCancel")));
    FGuard = std::make_unique<InputGuard>(this, m_ui->btnTranslate, [this] { CancelTranslation(); });
    // A run that cannot start (a process limit) has given the window back when this returns.
    FSession->Translate(FSourceText, Params.Direction, front);
    LookUpSource();
}

// Every translation of the window passes here, the texts handed in from other programs too. A text
// plainly in the other language (English and Arabic letters cannot be confused) turns the
// direction round as a click on the other button does: shown, stored, and the panes turned.
void TfrmMain::FollowTextDirection() {
    if (!Params.DirectionFromText)
        return;
    const std::optional<TranslationDirection> ofText = DirectionOfText(FSourceText);
    if (!ofText || *ofText == Params.Direction)
        return;
    (*ofText == TranslationDirection::EnglishToArabic ? m_ui->rbEngToChn : m_ui->rbChnToEng)
        ->setChecked(true);
}

// The exchange stops at once; its outcome, the cancel, arrives through the event queue.
void TfrmMain::CancelTranslation() {
    FSession->Cancel();
}

// A failure or a cancel leaves the clipboard and what automatic copy remembers as they were. The
// session has stored a translation in the history already.
void TfrmMain::ShowOutcome(const TranslationOutcome& outcome, const QString& front) {
    if (!FGuard || (front != TranslationSession::WindowFront && front != TranslationSession::BusFront))
        return; // another front's translation, or the window was closed meanwhile and showed the cancel
    EndTranslation();
    m_ui->e2->BeginUpdate();
    m_ui->e2->ReplaceBodyText(
        FVowelMarks->AsShown(
            WithNextStep(outcome, Text(QStringLiteral("strTickAnotherService"))).ShownText()),
        true);
    m_ui->e2->EndUpdate();
    ShowServiceNote(outcome);
    if (outcome.Translated() && Params.AutoCopy) {
        FTargetText = m_ui->e2->GetBodyText();
        FClipboardText = FTargetText;
        SetClipboardText(FClipboardText);
    }
}

// A translation by a later service than the first says so over the pane, outside its text, so that
// copying, saving and automatic copy take the translation alone. The note goes with the text.
void TfrmMain::ShowServiceNote(const TranslationOutcome& outcome) {
    if (!outcome.Translated() || !outcome.byLaterService)
        return;
    if (!FServiceNote)
        FServiceNote = new PaneNote(m_ui->e2);
    FServiceNote->Show(Text(QStringLiteral("strTranslatedBy")).arg(outcome.service),
                       outcome.passedOver.join(QLatin1Char('\n')));
}

void TfrmMain::EndTranslation() {
    FGuard.reset();
    m_ui->btnTranslate->setText(Text(QStringLiteral("strTranslate")));
}

// The close box cancels a running translation and closes the window; the socket is closed
// before the window goes.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FSession->Stop() && FGuard) {
        EndTranslation();
        m_ui->e2->SetBodyText(QString::fromLatin1(TranslationOutcome::CancelledText));
    }
    TfrmRoot::closeEvent(event);
}

// The pane's text with the six escaped sequences replaced. The pane's remembered search is
// forgotten, as the last search for the last sequence ends with a miss.
void TfrmMain::UnescapeResult() {
    m_ui->e2->SetBodyText(UnescapeSequences(m_ui->e2->GetBodyText()));
    m_ui->e2->FindText(QStringLiteral("\\u0026#39;"), false, false);
}
