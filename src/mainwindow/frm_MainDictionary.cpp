// The offline dictionary beside the translation: a source text of one to three words is looked
// up off the GUI thread while it is translated, and the panel under the result pane shows the
// entries whatever becomes of the translation. Once shown, the panel follows the source text.
#include "mainwindow/DictionaryPanel.h"
#include "mainwindow/frm_Main.h"
#include "settings/Params.h"
#include "ui_frm_Main.h"

#include <QLabel>
#include <QTimer>

using Result = DictionaryOutcome::Result;

namespace {
// Typing looks the text up once it rests this long, not at each key.
constexpr int FollowDelayMs = 400;
} // namespace

void TfrmMain::CreateDictionaryPanel() {
    pnlDictionary = new DictionaryPanel(this);
    pnlDictionary->hide();
    // Read where it stands: under the result pane and its buttons, above the direction.
    QWidget::setTabOrder(m_ui->btnPrint, pnlDictionary->findChild<QWidget*>(QStringLiteral("edDictionary")));
    tmDictionary = new QTimer(this);
    tmDictionary->setSingleShot(true);
    tmDictionary->setInterval(FollowDelayMs);
    connect(tmDictionary, &QTimer::timeout, this, [this] {
        if (isVisible())
            LookUp(m_ui->E1->GetBodyText());
    });
    connect(m_ui->E1, &QTextEdit::textChanged, this, &TfrmMain::DictionarySourceChanged);
}

void TfrmMain::LookUpSource() {
    LookUp(FSourceText);
}

// A new lookup ends the one before (the session's); a longer text has no panel, nor any while the
// user has the dictionary switched off.
void TfrmMain::LookUp(const QString& text) {
    tmDictionary->stop();
    FSession->CancelLookUp();
    FDictionaryText = text.simplified();
    if (!FSession->DictionaryEnabled() || !IsDictionaryText(text)) {
        SetDictionaryShown(false);
        return;
    }
    if (!pnlDictionary->isHidden())
        pnlDictionary->ShowWaiting(Text(QStringLiteral("strLookingUp")));
    // Without a thread the translation has told why already.
    if (!FSession->LookUp(text, Params.Direction))
        SetDictionaryShown(false);
}

// While the dictionary has the source text's entry on screen (or is looking it up), a new source
// text (a swap, an entry of the history put back, typing) is looked up in its turn, so that the
// panel never shows the entry of a word that is gone. The old lookup ends at once.
void TfrmMain::DictionarySourceChanged() {
    if (pnlDictionary->isHidden() && !IsLookingUp() && !tmDictionary->isActive())
        return;
    const QString text = m_ui->E1->GetBodyText();
    if (text.simplified() == FDictionaryText)
        return;
    if (!IsDictionaryText(text)) {
        LookUp(text);
        return;
    }
    FSession->CancelLookUp();
    FDictionaryText.clear();
    if (!pnlDictionary->isHidden())
        pnlDictionary->ShowWaiting(Text(QStringLiteral("strLookingUp")));
    tmDictionary->start();
}

void TfrmMain::ShowDictionaryOutcome(const DictionaryOutcome& outcome) {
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
// get it, and then left alone. The text wraps and the bar grows to hold it, so that the packages
// to install can be read at the window's smallest width too.
void TfrmMain::SayNoDictionary(const QString& cause) {
    if (FDictionaryHintShown)
        return;
    FDictionaryHintShown = true;
    auto* hint = new QLabel(QString(cause).replace(QLatin1Char('\n'), QLatin1Char(' ')), m_ui->Bar);
    hint->setObjectName(QStringLiteral("labDictionaryHint"));
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ui->Bar->clearMessage();
    m_ui->Bar->addWidget(hint, 1);
    m_ui->Bar->setToolTip(cause);
    setMinimumSize(FLayout.MinimumSize());
    FLayout.Place(size());
}
