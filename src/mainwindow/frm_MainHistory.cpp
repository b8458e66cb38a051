// The main window's memory: each translation goes to the history, the history window hands an
// entry back, and the panes are saved as the user types and shown again at the next start.
#include "core/AppException.h"
#include "history/HistoryEntry.h"
#include "history/PaneStore.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "session/HistoryKeeper.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "shell/untCommon.h"
#include "ui_frm_Main.h"

#include <QFileInfo>
#include <QTimer>

#include <chrono>

#include <system_error>

// The session keeps the history and saves the panes; the window tells what they meet.
void TfrmMain::CreateHistory() {
    connect(FSession, &TranslationSession::historyNoticed, this, &TfrmMain::TellHistoryNotice);
    connect(FSession, &TranslationSession::historyFailed, this, &TfrmMain::Tell);
    connect(FSession, &TranslationSession::panesFailed, this, &TfrmMain::PanesFailed);
    for (RichTextPane* pane : {m_ui->E1, m_ui->e2}) {
        connect(pane, &QTextEdit::textChanged, this, &TfrmMain::PanesChanged);
        pane->SetBeforeEdit([this] { FinishReadingPanes(); });
    }
    connect(m_ui->rbEngToChn, &QRadioButton::toggled, this, &TfrmMain::PanesChanged);
}

// Once the session has read the settings, after the first frame (AfterFirstFrame), and after the
// options dialog. The saved panes are read first; the saver starts once they are shown.
void TfrmMain::ApplyHistoryOptions() {
    if (!FFirstFrameShown || FPaneReading.valid() || FPanesFailed)
        return;
    if (!FSession->HistoryOptions().RestorePanes) {
        FPanesRestored = true;
        FSession->StopSavingPanes();
        ForgetPanes();
        return;
    }
    if (!FPanesRestored) {
        StartReadingPanes();
        return;
    }
    const bool starting = !FSession->IsSavingPanes();
    FSession->SavePanes([this] { return PanesNow(); });
    // An edit made before the first frame came before the saver: it is saved now.
    if (starting && PanesNow() != FPanesAsRead)
        PanesChanged();
}

// The pane file is opened and read on another core once the first frame is shown, so that
// neither SQLite nor its Qt driver is loaded before it; the window takes keys meanwhile.
void TfrmMain::StartReadingPanes() {
    try {
        FPaneReading = std::async(std::launch::async, &PaneStore::Read, PaneStore::DefaultPath());
    } catch (const std::system_error&) {
        // No thread to spare: the file is read here.
        PanesRead(PaneStore::Read(PaneStore::DefaultPath()));
        return;
    }
    if (!tmPaneReading) {
        tmPaneReading = new QTimer(this);
        tmPaneReading->setInterval(PaneReadingPollMs);
        connect(tmPaneReading, &QTimer::timeout, this, &TfrmMain::PollPaneReading);
    }
    tmPaneReading->start();
}

void TfrmMain::PollPaneReading() {
    if (FPaneReading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    tmPaneReading->stop();
    PanesRead(FPaneReading.get());
}

// A pane edited before the saved panes are shown (a key typed ahead of the first frame, a text
// handed in at the start) waits for them: the draft comes back first and the edit lands in it, as
// when they were read before the window showed, so neither is lost.
void TfrmMain::FinishReadingPanes() {
    if (FPanesRestored || FPanesFailed || !FSession->HistoryOptions().RestorePanes)
        return;
    if (!FPaneReading.valid()) {
        PanesRead(PaneStore::Read(PaneStore::DefaultPath()));
        return;
    }
    tmPaneReading->stop();
    PanesRead(FPaneReading.get());
}

void TfrmMain::PanesRead(const PaneReading& reading) {
    FPanesRestored = true;
    if (!reading.opened) {
        HistoryFailed(reading.error);
        return;
    }
    if (!reading.notice.isEmpty())
        TellHistoryNotice(reading.notice);
    if (reading.state) {
        ShowDirection(reading.state->direction);
        m_ui->E1->SetBodyText(reading.state->source);
        m_ui->e2->SetBodyText(reading.state->result);
    }
    FPanesAsRead = PanesNow();
    ApplyHistoryOptions();
}

// A file that was never made stays unmade.
void TfrmMain::ForgetPanes() {
    if (!QFileInfo::exists(PaneStore::DefaultPath()))
        return;
    PaneStore store;
    if (store.Open())
        store.Clear();
}

// The wait text of a running translation is not worth restoring.
PaneState TfrmMain::PanesNow() const {
    return {m_ui->E1->GetBodyText(), IsTranslating() ? QString() : m_ui->e2->GetBodyText(),
            StoredDirection(Params.Direction)};
}

void TfrmMain::PanesChanged() {
    FSession->PanesChanged();
}

void TfrmMain::SavePanesNow() {
    FSession->FlushPanes();
}

// The direction as a click on its button sets it: stored, and the panes turned with it. When
// it cannot be stored the window keeps showing it for this session.
void TfrmMain::ShowDirection(int direction) {
    const TranslationDirection wanted = DirectionFromStored(direction);
    if (wanted == Params.Direction)
        return;
    try {
        SettingsFile(IniFileName).SaveDirection(wanted);
    } catch (const AppException&) {
        // kept for this session only
    }
    Params.Direction = wanted;
    ApplyDirection();
    PlaceLanguageLabels();
}

void TfrmMain::miHistoryClick() {
    if (!FHistoryWindow) {
        FHistoryWindow = new HistoryWindow(FSession->History(), this);
        FHistoryWindow->setObjectName(QStringLiteral("frmHistory"));
        connect(FHistoryWindow, &HistoryWindow::recalled, this, &TfrmMain::RecallEntry);
    }
    FHistoryWindow->show();
    FHistoryWindow->raise();
    FHistoryWindow->activateWindow();
}

void TfrmMain::RecallEntry(const HistoryEntry& entry) {
    if (IsTranslating())
        return;
    ShowDirection(entry.direction);
    m_ui->E1->SetBodyText(entry.source);
    m_ui->e2->SetBodyText(entry.result);
    activateWindow();
    m_ui->E1->setFocus();
}

// Each damaged file is told once.
void TfrmMain::TellHistoryNotice(const QString& message) {
    if (FToldNotices.contains(message))
        return;
    FToldNotices.insert(message);
    Tell(message);
}

// The history and the pane file share their folder: a pane file that cannot even be opened at
// the start turns both off for the session, and its failure is the one message the user reads.
void TfrmMain::HistoryFailed(const QString& message) {
    if (FHistoryFailed)
        return;
    FHistoryFailed = true;
    FPanesFailed = true;
    FSession->History().TurnOff();
    FSession->StopSavingPanes();
    Tell(message + QLatin1Char(' ') + Text(QStringLiteral("strHistoryOff")));
}

// Only the pane file itself failing turns the saving of the panes off; the history goes on.
void TfrmMain::PanesFailed(const QString& message) {
    if (FPanesFailed)
        return;
    FPanesFailed = true;
    FSession->StopSavingPanes();
    Tell(message + QLatin1Char(' ') + Text(QStringLiteral("strPanesOff")));
}

// After the event that brought it: never in the middle of showing a translation.
void TfrmMain::Tell(const QString& message) {
    QTimer::singleShot(0, this, [message] { ShowMsg(message, MsgWarning); });
}
