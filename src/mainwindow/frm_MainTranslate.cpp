// The translate command of the main window: the exchange runs off the GUI thread, the window
// keeps painting, and nothing else of the window can start until the outcome is shown.
#include "mainwindow/Clipboard.h"
#include "mainwindow/InputGuard.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SignalGuard.h"
#include "mainwindow/TranslationRun.h"
#include "mainwindow/frm_Main.h"
#include "platform/ProductProfile.h"
#include "settings/Params.h"
#include "translation/Translation.h"
#include "ui_frm_Main.h"

#include <QCloseEvent>

namespace {
const QString WaitText = QStringLiteral("Translation, please wait ...");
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
    FSourceText = TrimSourceText(ui->E1->GetBodyText());
    if (FSourceText.isEmpty()) {
        ui->e2->setFocus();
        return;
    }
    ui->e2->SetBodyText(WaitText);
    // Drawn now, before the request leaves.
    ui->e2->viewport()->repaint();
    ui->btnTranslate->setText(tr("&Cancel"));
    m_guard = std::make_unique<InputGuard>(this, ui->btnTranslate, [this] { CancelTranslation(); });
    const bool fromEnglish = Params.Direction == 0;
    const QString english = QString::fromLatin1(ProductProfile::SourceLanguageCode);
    const QString arabic = QString::fromLatin1(ProductProfile::TargetLanguageCode);
    const quint64 run = ++m_runNumber;
    m_run = std::make_unique<TranslationRun>(
        HTTP, FSourceText, fromEnglish ? english : arabic, fromEnglish ? arabic : english, this,
        [this, run](const TranslationOutcome& outcome) { RunGuarded([&] { ShowOutcome(run, outcome); }); });
}

// The exchange stops at once; its outcome, the cancel, arrives through the event queue.
void TfrmMain::CancelTranslation() {
    if (m_run)
        m_run->Cancel();
}

// A failure or a cancel leaves the clipboard and what automatic copy remembers as they were.
void TfrmMain::ShowOutcome(quint64 run, const TranslationOutcome& outcome) {
    if (!IsTranslating() || run != m_runNumber)
        return; // the window was closed meanwhile and has shown the cancel
    EndTranslation();
    ui->e2->BeginUpdate();
    ui->e2->SetBodyText(outcome.ShownText());
    ui->e2->EndUpdate();
    if (outcome.Translated() && Params.AutoCopy) {
        FTargetText = ui->e2->GetBodyText();
        FClipboardText = FTargetText;
        SetClipboardText(FClipboardText);
    }
}

void TfrmMain::EndTranslation() {
    m_run.reset();
    m_guard.reset();
    ui->btnTranslate->setText(tr("&Translate"));
}

// The close box cancels a running translation and closes the window; the socket is closed
// before the window goes.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (IsTranslating()) {
        EndTranslation();
        ui->e2->SetBodyText(QString::fromLatin1(TranslationOutcome::CancelledText));
    }
    TfrmRoot::closeEvent(event);
}

// The pane's text with the six escaped sequences replaced. The pane's remembered search is
// forgotten, as the last search for the last sequence ends with a miss.
void TfrmMain::UnescapeResult() {
    ui->e2->SetBodyText(UnescapeSequences(ui->e2->GetBodyText()));
    ui->e2->FindText(QStringLiteral("\\u0026#39;"), false, false);
}
