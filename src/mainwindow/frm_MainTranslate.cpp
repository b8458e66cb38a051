// The translate command of the main window: the exchange runs off the GUI thread, the window
// keeps painting, and nothing else of the window can start until the outcome is shown.
#include "core/TranslationDirection.h"
#include "mainwindow/Clipboard.h"
#include "mainwindow/DictionaryRun.h"
#include "mainwindow/InputGuard.h"
#include "mainwindow/PaneNote.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SignalGuard.h"
#include "mainwindow/TranslationRun.h"
#include "mainwindow/frm_Main.h"
#include "settings/Params.h"
#include "translation/Translation.h"
#include "ui_frm_Main.h"

#include <QCloseEvent>

#include <system_error>

namespace {

const QString WaitText = QStringLiteral("Translation, please wait ...");

TranslationOutcome NotStarted(const std::exception& error) {
    TranslationOutcome outcome;
    outcome.text = QStringLiteral("Translation could not start.");
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    outcome.cause =
        system && system->code() == std::errc::resource_unavailable_try_again
            ? QStringLiteral("The system allows no further thread now; close some programs and try "
                             "again.")
            : QString::fromLocal8Bit(error.what()) + QLatin1Char('.');
    return outcome;
}

// A service that wants fewer requests: another one, not ticked yet, could take them.
TranslationOutcome WithNextStep(TranslationOutcome outcome) {
    if (outcome.result == TranslationOutcome::Result::Failed && outcome.tooManyRequests &&
        Params.Services.LeavesOneOut())
        outcome.cause +=
            QStringLiteral("\nAnother service can be ticked on the Services page of Help > Options.");
    return outcome;
}

} // namespace

void TfrmMain::btnTranslateClick() {
    if (IsTranslating())
        CancelTranslation();
    else
        DoTranslate();
}

void TfrmMain::DoTranslate() {
    if (IsTranslating())
        return;
    ApplyDirection();
    FSourceText = TrimSourceText(FUi->E1->GetBodyText());
    FollowTextDirection();
    if (FSourceText.isEmpty()) {
        FUi->e2->setFocus();
        return;
    }
    // The wait text and the outcome are one edit of the result pane: Ctrl+Z brings back what it
    // held before.
    FUi->e2->ReplaceBodyText(WaitText);
    // Drawn now, before the request leaves.
    FUi->e2->viewport()->repaint();
    const LanguagePair languages = LanguagesOf(Params.Direction);
    const quint64 run = ++FRunNumber;
    // A thread that cannot start (a process limit) gives the window back at once.
    try {
        FUi->btnTranslate->setText(tr("&Cancel"));
        FGuard = std::make_unique<InputGuard>(this, FUi->btnTranslate, [this] { CancelTranslation(); });
        ServiceChain services = Params.Services;
        services.WebAddress = QUrl(Params.WebAddress);
        FRun = std::make_unique<TranslationRun>(HTTP, services, FSourceText, languages.sourceCode,
                                                languages.targetCode, this,
                                                [this, run](const TranslationOutcome& outcome) {
                                                    RunGuarded([&] { ShowOutcome(run, outcome); });
                                                });
    } catch (const std::exception& error) {
        EndTranslation();
        FUi->e2->ReplaceBodyText(NotStarted(error).ShownText(), true);
    }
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
    (*ofText == TranslationDirection::EnglishToArabic ? FUi->rbEngToChn : FUi->rbChnToEng)->setChecked(true);
}

// The exchange stops at once; its outcome, the cancel, arrives through the event queue.
void TfrmMain::CancelTranslation() {
    if (FRun)
        FRun->Cancel();
}

// A failure or a cancel leaves the clipboard and what automatic copy remembers as they were.
void TfrmMain::ShowOutcome(quint64 run, const TranslationOutcome& outcome) {
    if (!IsTranslating() || run != FRunNumber)
        return; // the window was closed meanwhile and has shown the cancel
    EndTranslation();
    FUi->e2->BeginUpdate();
    FUi->e2->ReplaceBodyText(WithNextStep(outcome).ShownText(), true);
    FUi->e2->EndUpdate();
    ShowServiceNote(outcome);
    if (outcome.Translated())
        StoreTranslation(outcome);
    if (outcome.Translated() && Params.AutoCopy) {
        FTargetText = FUi->e2->GetBodyText();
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
        FServiceNote = new PaneNote(FUi->e2);
    FServiceNote->Show(tr("Translated by %1").arg(outcome.service),
                       outcome.passedOver.join(QLatin1Char('\n')));
}

void TfrmMain::EndTranslation() {
    FRun.reset();
    FGuard.reset();
    FUi->btnTranslate->setText(tr("&Translate"));
    TranslateWaitingText();
}

// The close box cancels a running translation and closes the window; the socket is closed
// before the window goes.
void TfrmMain::closeEvent(QCloseEvent* event) {
    FWaitingText.reset();
    FDictionaryRun.reset();
    if (IsTranslating()) {
        EndTranslation();
        FUi->e2->SetBodyText(QString::fromLatin1(TranslationOutcome::CancelledText));
    }
    TfrmRoot::closeEvent(event);
}

// The pane's text with the six escaped sequences replaced. The pane's remembered search is
// forgotten, as the last search for the last sequence ends with a miss.
void TfrmMain::UnescapeResult() {
    FUi->e2->SetBodyText(UnescapeSequences(FUi->e2->GetBodyText()));
    FUi->e2->FindText(QStringLiteral("\\u0026#39;"), false, false);
}
