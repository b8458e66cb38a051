#pragma once

#include "dictionary/Dictionary.h"
#include "history/PaneStore.h"
#include "mainwindow/MainWindowLayout.h"
#include "platform/frm_Root.h"
#include "session/TranslationSession.h"
#include "settings/SettingsFile.h"

#include <QSet>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class DictionaryPanel;
class FormLanguage;
class GlobalShortcuts;
class KeyboardCommands;
class TsmlMsgLangRes;
class HistoryWindow;
class InputGuard;
class LatinLettersStrip;
class ModuleCommand;
class PaneNote;
class PictureCommand;
class PaneSpelling;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QToolButton;
class QTimer;
class RichTextPane;
class SpeechCommands;
class TdmWriting;
class VowelMarks;
struct HistoryEntry;
struct TranslationOutcome;
namespace Ui {
class TfrmMain;
}

// The main window: the source pane E1 above the result pane e2, the direction, the pane
// commands (in frm_MainPaneCommands.cpp), the help menu and the translate command. It is one view
// of the translation session: the session runs the translation, the lookup and the history.
class TfrmMain : public TfrmRoot {
    Q_OBJECT
public:
    // Shows the open dialog and gives the chosen file's name; an empty name means Cancel.
    using OpenDialogFunction = std::function<QString(QFileDialog& dialog)>;

    // A session of its own, over the settings file where it applies (see SettingsFile::DefaultPath).
    explicit TfrmMain(QWidget* parent = nullptr);
    // A session of its own over the settings file `settingsFile`; it becomes IniFileName.
    explicit TfrmMain(const QString& settingsFile, QWidget* parent = nullptr);
    // A view of `session`, which outlives the window.
    explicit TfrmMain(TranslationSession& session, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TranslationSession& Session() { return *FSession; }

    void ApplyDirection();
    // Each pane's caption at the window's leading edge, the pane's language after it.
    void PlaceLanguageLabels();
    void LoadSettings();
    void ApplyProxy();
    // Asks the session for a translation of the source pane; the outcome is shown when it
    // arrives. While it runs no other command can start; Escape, the translate button and the
    // close box cancel it. `front` is who asked: the window, or a program through the bus.
    void DoTranslate(const QString& front = TranslationSession::WindowFront);
    void CancelTranslation();
    bool IsTranslating() const { return FSession->IsTranslating(); }
    // The dictionary's lookup of a short source text, started beside the translation (in
    // frm_MainDictionary.cpp).
    bool IsLookingUp() const { return FSession->IsLookingUp(); }
    void UnescapeResult();
    // A text from another program, put into the source pane and translated now or after the
    // running translation; the reason when it cannot be taken.
    QString TranslateHandedText(const QString& text);
    // A short message in the result pane, unless a translation runs.
    void ShowNote(const QString& text);
    // Keys of the global shortcuts that do not work, told over the source pane, outside its text.
    void ShowShortcutProblems(const QStringList& problems);
    // The session's global shortcuts, which the Options command shows and binds again after it.
    void SetGlobalShortcuts(GlobalShortcuts* shortcuts) { FGlobalShortcuts = shortcuts; }
    // A text and its translation from the popup: each replaces its pane's text as one edit, which
    // Ctrl+Z undoes, and the window takes their direction. Nothing changes while a translation runs
    // or a file loads into the source pane: the window shows why.
    void OpenTranslation(const QString& text, const QString& translation, TranslationDirection direction);
    // Listen and the picture command, for the desktop's commands (the tray, a global shortcut, the
    // popup's Listen).
    SpeechCommands& Speech() { return *FSpeechCommands; }
    PictureCommand& Pictures() { return *FPictures; }
    // The commands of the help menu, for the tray's menu.
    void ShowHistoryWindow() { miHistoryClick(); }
    void ShowOptionsDialog() { miOptionsClick(); }

    // The panes' text size in pixels, kept between runs; the described size is the default.
    static constexpr int DefaultTextSize = 14;
    static constexpr int MinTextSize = 8;
    static constexpr int MaxTextSize = 72;
    int TextSize() const { return FTextSize; }
    void SetTextSize(int pixels);

    // Every text of the window, its panes, its commands and its history window from the language
    // file `langFile` (as TsmlLangRes::LangFileName takes it), at once (frm_MainTexts.cpp).
    void ApplyLangFile(const QString& langFile);
    // One of the window's messages in the language it shows.
    QString Text(const QString& name) const;

    void setOpenDialog(OpenDialogFunction dialog) { FOpenDialog = std::move(dialog); }
    static QString RunOpenDialog(QFileDialog& dialog);

    // The first frame is painted and the saved panes are read and shown.
    bool HasReadPanes() const { return FFirstFrameShown && FPanesRestored; }

    HttpClient& HTTP; // the session's

protected:
    // In frm_MainLanguage.cpp.
    void ApplyLanguage() override;
    void ApplyReadingOrder();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The window's size, place and text size are stored as it closes.
    void done(int result) override;
    // Escape does not close the main window.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormShow();
    void AfterFirstFrame();
    void rbEngToChnClick(bool checked);
    void btnHelpClick();
    void btnTranslateClick();
    void E1Create();
    void E1MouseDown(RichTextPane* sender, Qt::MouseButtons shift, Qt::KeyboardModifiers keys, int x, int y);

    void FormActivate();
    void btnOpenClick();
    void btnClearClick();
    void btnSaveClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnSwapClick();
    void btnPrintClick();
    void miOptionsClick();
    void miHistoryClick();
    void miAboutClick();
    void miTryClick();
    void miWebSiteClick();
    void miContactUsClick();
    void Label1Click();
    void E1Timeout();
    void e2Timeout();

private:
    // An owned session becomes a child of the window.
    TfrmMain(TranslationSession* session, bool owned, QWidget* parent);
    void ConnectSession();
    void ApplySettings();
    void FormCreate();
    void BuildHelpMenu();
    void CreateLanguage();
    void ApplyTexts();
    QString LanguageName(const QString& name) const;
    QAction* AddHelpItem(const QString& name, const QString& icon);
    void AddHelpSeparator(const QString& name);
    void ConnectControls();
    void ConnectPane(RichTextPane* pane);
    void LayOutControls();
    void PlaceLabelPair(QLabel* caption, QLabel* language) const;
    QPoint HelpMenuCorner() const;
    void CreateShortcuts();
    void ApplyColours();
    void RestoreWindowPlace();
    void RestoreNormalPlace(const QRect& stored);
    void SaveWindowPlace();
    QFileDialog& OpenDialog();
    void CreatePrintCommand();
    void CreatePictureCommand();
    RichTextPane* PaneOf(const QObject* control) const;
    void ActivateWhenIdle();
    void FollowTextDirection();
    void ShowOutcome(const TranslationOutcome& outcome, const QString& front);
    void ShowServiceNote(const TranslationOutcome& outcome);
    void EndTranslation();
    void TranslateWaitingText(const QString& text);
    void CreateDictionaryPanel();
    void LookUpSource();
    void LookUp(const QString& text);
    void DictionarySourceChanged();
    void ShowDictionaryOutcome(const DictionaryOutcome& outcome);
    void SetDictionaryShown(bool shown);
    void SayNoDictionary(const QString& cause);
    // The history and the panes kept between runs (frm_MainHistory.cpp).
    void CreateHistory();
    void StartReadingPanes();
    void PollPaneReading();
    void FinishReadingPanes();
    void PanesRead(const PaneReading& reading);
    void ApplyHistoryOptions();
    void ForgetPanes();
    PaneState PanesNow() const;
    void PanesChanged();
    void SavePanesNow();
    void ShowDirection(int direction);
    void RecallEntry(const HistoryEntry& entry);
    void TellHistoryNotice(const QString& message);
    void HistoryFailed(const QString& message);
    void PanesFailed(const QString& message);
    void Tell(const QString& message);
    // Spelling, vowel marks and Latin letters (frm_MainWriting.cpp).
    void CreateWritingAids();
    void ApplyWritingOptions();

    TranslationSession* FSession;
    bool FOwnsSession;
    std::unique_ptr<Ui::TfrmMain> m_ui;
    std::unique_ptr<FormLanguage> FLanguage;
    KeyboardCommands* FKeys = nullptr;
    TsmlMsgLangRes* FCauses = nullptr; // the texts handed to UserText
    QString FCopyrightLine;
    QMenu* pmHelp = nullptr;
    QFileDialog* dgOpen = nullptr;
    ModuleCommand* FPrintCommand = nullptr;
    GlobalShortcuts* FGlobalShortcuts = nullptr;
    SpeechCommands* FSpeechCommands = nullptr; // Listen and Save as sound (SpeechCommands.cpp)
    PictureCommand* FPictures = nullptr;       // text read from pictures (frm_MainPictures.cpp)
    OpenDialogFunction FOpenDialog = &TfrmMain::RunOpenDialog;
    QString FSourceText;
    QString FTargetText;
    QString FClipboardText;
    PaneNote* FServiceNote = nullptr;  // made when a later service first translates
    PaneNote* FShortcutNote = nullptr; // made when a key of the global shortcuts first fails
    std::unique_ptr<InputGuard> FGuard;
    MainWindowLayout FLayout;
    int FLabelLead = 0; // the described left edge of the panes' captions
    SettingsFile::WindowPlace FStoredPlace;
    int FTextSize = DefaultTextSize;
    // A copy waits for the automatic paste of the next activation.
    bool FPasteDue = false;
    DictionaryPanel* pnlDictionary = nullptr;
    QString FDictionaryText;           // what the panel shows or the lookup looks for, blanks collapsed
    QTimer* tmDictionary = nullptr;    // the source text typed rests
    bool FDictionaryHintShown = false; // once per session
    HistoryWindow* FHistoryWindow = nullptr;
    std::future<PaneReading> FPaneReading; // started after the first frame
    QTimer* tmPaneReading = nullptr;       // looks whether it is done
    static constexpr int PaneReadingPollMs = 2;
    bool FFirstFrameShown = false;
    bool FPanesRestored = false;
    PaneState FPanesAsRead; // as the saved panes left them
    QSet<QString> FToldNotices;
    bool FHistoryFailed = false;
    bool FPanesFailed = false;
    TdmWriting* dmWriting = nullptr;
    QToolButton* btnVowelMarks = nullptr;
    VowelMarks* FVowelMarks = nullptr;
    LatinLettersStrip* labLatinLetters = nullptr;
    PaneSpelling* FSpelling = nullptr;
};
