// Texts that other programs hand over through the bus.
#include "mainwindow/PaneNote.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "settings/Params.h"
#include "ui_frm_Main.h"

// A text handed over while a translation runs waits for it to end, in the session; a later text
// takes the place of one that waits. It replaces the user's draft as one edit, which Ctrl+Z undoes.
QString TfrmMain::TranslateHandedText(const QString& text) {
    if (FSession->Wait(text, TranslationSession::BusFront))
        return QString();
    if (!m_ui->E1->ReplaceBodyText(text))
        return Text(QStringLiteral("strStillLoading"));
    DoTranslate(TranslationSession::BusFront);
    return QString();
}

void TfrmMain::OpenTranslation(const QString& text, const QString& translation,
                               TranslationDirection direction) {
    if (IsTranslating() || m_ui->E1->IsBusy())
        return;
    if (direction != Params.Direction)
        (direction == TranslationDirection::EnglishToArabic ? m_ui->rbEngToChn : m_ui->rbChnToEng)
            ->setChecked(true);
    m_ui->E1->ReplaceBodyText(text);
    m_ui->e2->ReplaceBodyText(translation);
}

void TfrmMain::ShowNote(const QString& text) {
    if (!IsTranslating())
        m_ui->e2->ReplaceBodyText(text);
}

void TfrmMain::ShowShortcutProblems(const QStringList& problems) {
    if (problems.isEmpty())
        return;
    if (!FShortcutNote)
        FShortcutNote = new PaneNote(m_ui->E1);
    FShortcutNote->Show(problems.first(), problems.join(QLatin1Char('\n')));
}

// Its turn has come; the session hands it over after the event that ended the run before.
void TfrmMain::TranslateWaitingText(const QString& text) {
    const QString refusal = TranslateHandedText(text);
    if (!refusal.isEmpty())
        ShowNote(refusal);
}
