// The offline dictionary beside the translation: a source text of one to three words is looked
// up off the GUI thread while it is translated, and the panel under the result pane shows the
// entries whatever becomes of the translation.
#include "mainwindow/DictionaryPanel.h"
#include "mainwindow/DictionaryRun.h"
#include "mainwindow/SignalGuard.h"
#include "mainwindow/frm_Main.h"
#include "settings/Params.h"
#include "ui_frm_Main.h"

using Result = DictionaryOutcome::Result;

void TfrmMain::CreateDictionaryPanel() {
    pnlDictionary = new DictionaryPanel(this);
    pnlDictionary->hide();
    // Read where it stands: under the result pane and its buttons, above the direction.
    QWidget::setTabOrder(FUi->btnPrint, pnlDictionary->findChild<QWidget*>(QStringLiteral("edDictionary")));
}

// A new lookup ends the one before; a longer text has no panel.
void TfrmMain::LookUpSource() {
    FDictionaryRun.reset();
    const quint64 run = ++FDictionaryRunNumber;
    if (!IsDictionaryText(FSourceText)) {
        SetDictionaryShown(false);
        return;
    }
    if (!pnlDictionary->isHidden())
        pnlDictionary->ShowWaiting();
    // Without a thread the translation has told why already.
    try {
        FDictionaryRun = std::make_unique<DictionaryRun>(
            FDictionary, FSourceText, Params.Direction, this, [this, run](const DictionaryOutcome& outcome) {
                RunGuarded([&] { ShowDictionaryOutcome(run, outcome); });
            });
    } catch (const std::exception&) {
        SetDictionaryShown(false);
    }
}

void TfrmMain::ShowDictionaryOutcome(quint64 run, const DictionaryOutcome& outcome) {
    if (run != FDictionaryRunNumber)
        return;
    FDictionaryRun.reset();
    if (outcome.result == Result::Cancelled || outcome.result == Result::NoDictionary) {
        SetDictionaryShown(false);
        if (outcome.result == Result::NoDictionary)
            SayNoDictionary(outcome.cause);
        return;
    }
    pnlDictionary->SetTextSize(FTextSize);
    pnlDictionary->ShowOutcome(outcome);
    SetDictionaryShown(true);
}

// The panel's height comes from the result pane.
void TfrmMain::SetDictionaryShown(bool shown) {
    if (pnlDictionary->isHidden() != shown)
        return;
    pnlDictionary->setVisible(shown);
    FLayout.Place(size());
}

// Said in the status bar, not at each lookup: a user without the dictionary is told once how to
// get it, and then left alone.
void TfrmMain::SayNoDictionary(const QString& cause) {
    if (FDictionaryHintShown)
        return;
    FDictionaryHintShown = true;
    FUi->Bar->showMessage(QString(cause).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    FUi->Bar->setToolTip(cause);
}
