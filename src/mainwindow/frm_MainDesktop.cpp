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
    FLayout.Add(FUi->Label1, Across::Right, Down::Top);
    FLayout.Add(FUi->E1, Across::Stretch, Down::UpperPane);
    FLayout.AddRow(FUi->labTo, Down::BelowUpperPane);
    FLayout.AddRow(FUi->labToLang, Down::BelowUpperPane);
    FLayout.Add(FUi->e2, Across::Stretch, Down::LowerPane);
    FLayout.AddBelow(pnlDictionary, FUi->e2);
    for (QWidget* button : {FUi->btnOpen, FUi->btnClear, FUi->btnSave, FUi->btnCopy, FUi->btnPaste})
        FLayout.Add(button, Across::Right, Down::Top);
    for (QWidget* button :
         {FUi->btnSwap, FUi->btnClear2, FUi->btnSave2, FUi->btnCopy2, FUi->btnPaste2, FUi->btnPrint})
        FLayout.Add(button, Across::Right, Down::BelowUpperPane);
    FLayout.Add(FUi->rgDirection, Across::Stretch, Down::Bottom);
    FLayout.Add(FUi->btnHelp, Across::Left, Down::Bottom);
    FLayout.Add(FUi->btnTranslate, Across::Right, Down::Bottom);
    FLayout.AddFooter(FUi->Bar);
    setMinimumSize(FLayout.MinimumSize());
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    TfrmRoot::resizeEvent(event);
    FLayout.Place(size());
}

// Text size and quitting belong to the whole window; the others are the commands of their
// controls, held back with them while a translation runs.
void TfrmMain::CreateShortcuts() {
    auto* keys = new KeyboardCommands(this);
    keys->AddClick(FUi->btnTranslate,
                   {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    keys->Add(FUi->rgDirection, {QKeySequence(Qt::CTRL | Qt::Key_D)},
              [this] { (FUi->rbEngToChn->isChecked() ? FUi->rbChnToEng : FUi->rbEngToChn)->click(); });
    keys->AddClick(FUi->btnSwap, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    // The pane commands: none takes a key that the panes' own editing uses (Ctrl+C, Ctrl+V...).
    // Copying the result and pasting into the source, the usual pair, go with Shift; the other way
    // round with Alt. Ctrl+L and Ctrl+Shift+L are kept for listening to the panes.
    keys->AddClick(FUi->btnOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    keys->AddClick(FUi->btnClear, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)});
    keys->AddClick(FUi->btnSave, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    keys->AddClick(FUi->btnCopy, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)});
    keys->AddClick(FUi->btnPaste, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    keys->AddClick(FUi->btnClear2, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});
    keys->AddClick(FUi->btnSave2, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    keys->AddClick(FUi->btnCopy2, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    keys->AddClick(FUi->btnPaste2, {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V)});
    keys->AddClick(FUi->btnPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_H)}, [this] { miHistoryClick(); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
              [this] { SetTextSize(FTextSize + 1); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { SetTextSize(FTextSize - 1); });
    keys->Add(this, {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { SetTextSize(DefaultTextSize); });
}

void TfrmMain::SetTextSize(int pixels) {
    FTextSize = std::clamp(pixels, MinTextSize, MaxTextSize);
    FUi->E1->SetTextSize(FTextSize);
    FUi->e2->SetTextSize(FTextSize);
    pnlDictionary->SetTextSize(FTextSize);
}

// The described maroon and blue where they read on the desktop's window colour, lighter where it
// is dark; the checked direction in the desktop's highlight colour.
void TfrmMain::ApplyColours() {
    SetTextColour(FUi->Label1, Blue);
    for (QWidget* label : {FUi->labFrom, FUi->labFromLang, FUi->labTo, FUi->labToLang})
        SetTextColour(label, Maroon);
    for (QRadioButton* button : {FUi->rbEngToChn, FUi->rbChnToEng})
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
