// Texts that other programs hand over through the bus.
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SignalGuard.h"
#include "mainwindow/frm_Main.h"
#include "ui_frm_Main.h"

#include <QTimer>

#include <utility>

// A text handed over while a translation runs waits for it to end; a later text takes the place
// of one that waits. It replaces the user's draft as one edit, which Ctrl+Z undoes.
QString TfrmMain::TranslateHandedText(const QString& text) {
    if (IsTranslating()) {
        FWaitingText = text;
        return QString();
    }
    if (!FUi->E1->ReplaceBodyText(text))
        return tr("A file is still loading into the source pane: try again when it has loaded.");
    DoTranslate();
    return QString();
}

void TfrmMain::ShowNote(const QString& text) {
    if (!IsTranslating())
        FUi->e2->ReplaceBodyText(text);
}

void TfrmMain::TranslateWaitingText() {
    if (!FWaitingText)
        return;
    const QString text = *std::exchange(FWaitingText, std::nullopt);
    QTimer::singleShot(0, this, [this, text] {
        RunGuarded([&] {
            const QString refusal = TranslateHandedText(text);
            if (!refusal.isEmpty())
                ShowNote(refusal);
        });
    });
}
