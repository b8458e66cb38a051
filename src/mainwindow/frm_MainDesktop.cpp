// How the main window fits the desktop: it can be resized and maximised, keeps its size, place
// and text size between runs, has a shortcut for each main command, and takes its colours from
// the desktop's palette.
#include "core/AppException.h"
#include "mainwindow/DictionaryPanel.h"
#include "mainwindow/KeyboardCommands.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "platform/FormStyle.h"
#include "settings/SettingsFile.h"
#include "ui_frm_Main.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
const QColor Maroon(128, 0, 0);
const QColor Blue(0, 0, 255);
} // namespace

void TfrmMain::LayOutControls() {
    using Across = MainWindowLayout::Across;
    using Down = MainWindowLayout::Down;
    FLayout.Add(m_ui->Label1, Across::Right, Down::Top);
    FLayout.Add(m_ui->E1, Across::Stretch, Down::UpperPane);
    FLayout.AddRow(m_ui->labTo, Down::BelowUpperPane);
    FLayout.AddRow(m_ui->labToLang, Down::BelowUpperPane);
    FLayout.Add(m_ui->e2, Across::Stretch, Down::LowerPane);
    FLayout.AddBelow(pnlDictionary, m_ui->e2);
    for (QWidget* button : {m_ui->btnOpen, m_ui->btnClear, m_ui->btnSave, m_ui->btnCopy, m_ui->btnPaste})
        FLayout.Add(button, Across::Right, Down::Top);
    // Listen and Save as sound: the source's below its pane beside Swap, the result's below Print.
    for (QWidget* button : {m_ui->btnSaveSound, m_ui->btnListen})
        FLayout.Add(button, Across::Right, Down::BelowUpperPane);
    for (QWidget* button : {m_ui->btnListen2, m_ui->btnSaveSound2})
        FLayout.Add(button, Across::Right, Down::Bottom);
    for (QWidget* button :
         {m_ui->btnSwap, m_ui->btnClear2, m_ui->btnSave2, m_ui->btnCopy2, m_ui->btnPaste2, m_ui->btnPrint})
        FLayout.Add(button, Across::Right, Down::BelowUpperPane);
    FLayout.Add(m_ui->rgDirection, Across::Stretch, Down::Bottom);
    FLayout.Add(m_ui->btnHelp, Across::Left, Down::Bottom);
    FLayout.Add(m_ui->btnTranslate, Across::Right, Down::Bottom);
    FLayout.AddFooter(m_ui->Bar);
    setMinimumSize(FLayout.MinimumSize());
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    TfrmRoot::resizeEvent(event);
    FLayout.Place(size());
    PlaceLanguageLabels();
}

// Text size and quitting belong to the whole window; the others are the commands of their
// controls, held back with them while a translation runs.
void TfrmMain::CreateShortcuts() {
    auto* keys = FKeys = new KeyboardCommands(this);
    keys->AddClick(m_ui->btnTranslate,
                   {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    keys->Add(m_ui->rgDirection, {QKeySequence(Qt::CTRL | Qt::Key_D)},
              [this] { (m_ui->rbEngToChn->isChecked() ? m_ui->rbChnToEng : m_ui->rbEngToChn)->click(); });
    keys->AddClick(m_ui->btnSwap, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    // The pane commands: none takes a key that the panes' own editing uses (Ctrl+C, Ctrl+V...).
    // Copying the result and pasting into the source, the usual pair, go with Shift; the other way
    // round with Alt. Ctrl+Shift+L listens to the source, Ctrl+L to the result.
    keys->AddClick(m_ui->btnOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    keys->AddClick(m_ui->btnClear, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)});
    keys->AddClick(m_ui->btnSave, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    keys->AddClick(m_ui->btnCopy, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)});
    keys->AddClick(m_ui->btnPaste, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    keys->AddClick(m_ui->btnClear2, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});
    keys->AddClick(m_ui->btnSave2, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    keys->AddClick(m_ui->btnCopy2, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    keys->AddClick(m_ui->btnPaste2, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V)});
    keys->AddClick(m_ui->btnPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    keys->AddClick(m_ui->btnListen, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
    keys->AddClick(m_ui->btnListen2, {QKeySequence(Qt::CTRL | Qt::Key_L)});
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_H)}, [this] { miHistoryClick(); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
              [this] { SetTextSize(FTextSize + 1); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { SetTextSize(FTextSize - 1); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { SetTextSize(DefaultTextSize); });
}

void TfrmMain::SetTextSize(int pixels) {
    FTextSize = std::clamp(pixels, MinTextSize, MaxTextSize);
    m_ui->E1->SetTextSize(FTextSize);
    m_ui->e2->SetTextSize(FTextSize);
    pnlDictionary->SetTextSize(FTextSize);
}

// The described maroon and blue where they read on the desktop's window colour, lighter where it
// is dark; the checked direction in the desktop's highlight colour.
void TfrmMain::ApplyColours() {
    SetTextColour(m_ui->Label1, Blue);
    for (QWidget* label : {m_ui->labFrom, m_ui->labFromLang, m_ui->labTo, m_ui->labToLang})
        SetTextColour(label, Maroon);
    for (QRadioButton* button : {m_ui->rbEngToChn, m_ui->rbChnToEng})
        SetCheckMarkColour(button);
}

// A remembered place is taken only on a screen that still shows the middle of the window's top
// edge; otherwise the window opens centred, at the remembered size where it fits.
void TfrmMain::RestoreWindowPlace() {
    const SettingsFile::WindowPlace place = SettingsFile(IniFileName).LoadWindowPlace();
    FStoredPlace = place;
    if (place.TextSize > 0)
        FTextSize = std::clamp(place.TextSize, MinTextSize, MaxTextSize);
    if (place.Geometry.width() > 0 && place.Geometry.height() > 0)
        RestoreNormalPlace(place.Geometry);
    if (place.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::RestoreNormalPlace(const QRect& stored) {
    QRect geometry(stored.topLeft(), stored.size().expandedTo(minimumSize()));
    const QScreen* screen = QGuiApplication::screenAt(QPoint(geometry.center().x(), geometry.top()));
    if (screen) {
        geometry.setSize(geometry.size().boundedTo(screen->availableGeometry().size()));
        setGeometry(geometry);
        KeepPlace();
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        resize(geometry.size().boundedTo(primary->availableGeometry().size()));
    }
}

void TfrmMain::done(int result) {
    SaveWindowPlace();
    SavePanesNow();
    TfrmRoot::done(result);
}

// A place that has not changed is not written again. A settings file that cannot be written
// costs the remembered place, nothing else.
void TfrmMain::SaveWindowPlace() {
    const bool maximized = isMaximized();
    const SettingsFile::WindowPlace place{maximized ? normalGeometry() : geometry(), maximized, FTextSize};
    if (place == FStoredPlace)
        return;
    try {
        SettingsFile(IniFileName).SaveWindowPlace(place);
        FStoredPlace = place;
    } catch (const AppException&) {
        // The next start opens at the described size, centred.
    }
}
