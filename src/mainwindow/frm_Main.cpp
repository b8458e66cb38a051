/*
 * Builds the main window and ties it to the translation session and to its own commands. The
 * private constructor, which the public ones lead to, works in a fixed order: the form, the
 * connections, the history and panels, then language, layout, colours and place. Settings are
 * asked of the session and come back by signal to ApplySettings; Params.Direction then decides
 * what the radio buttons, captions and panes show. Work that would hold up the first painted frame
 * is put off to AfterFirstFrame.
 */
#include "mainwindow/frm_Main.h"

#include "core/ProductProfile.h"
#include "core/UserText.h"
#include "desktop/GlobalShortcuts.h"
#include "langres/FormLanguage.h"
#include "mainwindow/InputGuard.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SignalGuard.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "shell/Links.h"
#include "shell/frm_About.h"
#include "shell/untCommon.h"
#include "ui_frm_Main.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace {
const QString PaneStyleSheet = QStringLiteral("body, p, td, div{font-family:'Arial'; font-size:%1px}");

// Width follows the caption, as for the labels of the form description.
void SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->adjustSize();
}

// A pane is named after the two labels above it, "Translate from : " and its language, read as
// one: "Translate from English".
QString PaneName(const QLabel* caption, const QLabel* language) {
    QString name = caption->text().trimmed();
    // The caption is trimmed first, so that "Translate from : " ends with its colon; the blank
    // left before the colon goes with the second trim.
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed() + QLatin1Char(' ') + language->text();
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : TfrmMain(SettingsFile::DefaultPath(Application::ExeFolder()), parent) {}

// The session is made here, so it is passed as owned and the destructor deletes it.
TfrmMain::TfrmMain(const QString& settingsFile, QWidget* parent)
    : TfrmMain(new TranslationSession(settingsFile), true, parent) {}

TfrmMain::TfrmMain(TranslationSession& session, QWidget* parent) : TfrmMain(&session, false, parent) {}

// HTTP refers to the session's client, so it may be used only as long as the session lives.
TfrmMain::TfrmMain(TranslationSession* session, bool owned, QWidget* parent)
    : TfrmRoot(parent), HTTP(session->HTTP), FSession(session), FOwnsSession(owned),
      m_ui(std::make_unique<Ui::TfrmMain>()) {
    if (FOwnsSession)
        FSession->setParent(this);
    // Registers the icons before BuildHelpMenu loads them by their :/icons/ paths; resources
    // linked in from a static library are not registered by themselves.
    Q_INIT_RESOURCE(mainwindow_icons);
    m_ui->setupUi(this);
    // The edge is read as the form describes it, before the layout can move the label.
    FLabelLead = m_ui->labFrom->x();
    PlacesOwnControls();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    BuildHelpMenu();
    ConnectControls();
    ConnectSession();
    CreateHistory();
    FormCreate();
    CreateDictionaryPanel();
    CreateWritingAids();
    CreateLanguage();
    LayOutControls();
    CreateShortcuts();
    ApplyColours();
    RestoreWindowPlace();
    ApplyReadingOrder();
}

// The panes typed last are saved, and the session no longer reads them. A session of its own
// ends (its run's thread cancelled) before the widgets go.
TfrmMain::~TfrmMain() {
    // What the session words from now on is the command line's English again.
    UserText::SetTexts({});
    SavePanesNow();
    FSession->StopSavingPanes();
    // Cut off before the session is deleted or stopped, so that a signal it sends while ending
    // does not reach a window half taken down.
    disconnect(FSession, nullptr, this, nullptr);
    // A session that was handed in outlives the window, so it is stopped and not deleted.
    if (FOwnsSession)
        delete FSession;
    else
        FSession->Stop();
}

// What the session tells, whichever front asked for it.
void TfrmMain::ConnectSession() {
    connect(FSession, &TranslationSession::finished, this,
            [this](const TranslationOutcome& outcome, const QString& front, const QString&) {
                RunGuarded([&] { ShowOutcome(outcome, front); });
            });
    connect(FSession, &TranslationSession::waitingTextDue, this,
            [this](const QString& text, const QString&) { RunGuarded([&] { TranslateWaitingText(text); }); });
    connect(FSession, &TranslationSession::lookedUp, this, [this](const DictionaryOutcome& outcome) {
        RunGuarded([&] { ShowDictionaryOutcome(outcome); });
    });
    connect(FSession, &TranslationSession::settingsReloaded, this, Guarded(this, &TfrmMain::ApplySettings));
    connect(FSession, &TranslationSession::reloadFailed, this, &TfrmMain::Tell);
}

void TfrmMain::FormCreate() {
    // The program's activation is watched here and the window's own in changeEvent. Both lead to
    // ActivateWhenIdle, so one switch to the program can call it twice.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            RunGuarded([this] { ActivateWhenIdle(); });
    });
    Application::SetTitle(QString::fromLatin1(ProductProfile::ProductTitle));
    setWindowTitle(QString::fromLatin1(ProductProfile::ProductTitle));
    CreatePrintCommand();
    CreatePictureCommand();
}

void TfrmMain::BuildHelpMenu() {
    pmHelp = new QMenu(this);
    pmHelp->setObjectName(QStringLiteral("pmHelp"));
    connect(AddHelpItem(QStringLiteral("miOptions"), QStringLiteral("options")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miOptionsClick));
    // The key is the window's own shortcut; the item only names it (frm_MainTexts.cpp).
    connect(AddHelpItem(QStringLiteral("miHistory"), QStringLiteral("history")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miHistoryClick));
    AddHelpSeparator(QStringLiteral("N3"));
    connect(AddHelpItem(QStringLiteral("miTry"), QStringLiteral("about")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miTryClick));
    AddHelpSeparator(QStringLiteral("N2"));
    connect(AddHelpItem(QStringLiteral("miWebSite"), QStringLiteral("home")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miWebSiteClick));
    connect(AddHelpItem(QStringLiteral("miContactUs"), QStringLiteral("mail")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miContactUsClick));
    AddHelpSeparator(QStringLiteral("N1"));
    connect(AddHelpItem(QStringLiteral("miAbout"), QStringLiteral("about")), &QAction::triggered, this,
            Guarded(this, &TfrmMain::miAboutClick));
}

// Its caption comes from the language file.
QAction* TfrmMain::AddHelpItem(const QString& name, const QString& icon) {
    QAction* item = pmHelp->addAction(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)), QString());
    item->setObjectName(name);
    return item;
}

void TfrmMain::AddHelpSeparator(const QString& name) {
    pmHelp->addSeparator()->setObjectName(name);
}

void TfrmMain::ConnectControls() {
    connect(m_ui->rbEngToChn, &QRadioButton::toggled, this, Guarded(this, &TfrmMain::rbEngToChnClick));
    connect(m_ui->rbChnToEng, &QRadioButton::toggled, this, Guarded(this, &TfrmMain::rbEngToChnClick));
    connect(m_ui->btnHelp, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnHelpClick));
    connect(m_ui->btnTranslate, &QPushButton::clicked, this, Guarded(this, &TfrmMain::btnTranslateClick));
    connect(m_ui->btnOpen, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnOpenClick));
    for (QToolButton* button : {m_ui->btnClear, m_ui->btnClear2})
        connect(button, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnClearClick));
    for (QToolButton* button : {m_ui->btnSave, m_ui->btnSave2})
        connect(button, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnSaveClick));
    for (QToolButton* button : {m_ui->btnCopy, m_ui->btnCopy2})
        connect(button, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnCopyClick));
    for (QToolButton* button : {m_ui->btnPaste, m_ui->btnPaste2})
        connect(button, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnPasteClick));
    connect(m_ui->btnSwap, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnSwapClick));
    connect(m_ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfrmMain::btnPrintClick));
    m_ui->Label1->installEventFilter(this);
    ConnectPane(m_ui->E1);
    ConnectPane(m_ui->e2);
    connect(m_ui->E1, &RichTextPane::timeout, this, Guarded(this, &TfrmMain::E1Timeout));
    connect(m_ui->e2, &RichTextPane::timeout, this, Guarded(this, &TfrmMain::e2Timeout));
}

void TfrmMain::ConnectPane(RichTextPane* pane) {
    connect(pane, &RichTextPane::created, this, Guarded(this, &TfrmMain::E1Create));
    // One step is one pixel: at a size of 14, a count of -2 asks for 12.
    connect(pane, &RichTextPane::textSizeStep, this, [this](int steps) { SetTextSize(FTextSize + steps); });
    connect(pane, &RichTextPane::mouseDown, this,
            [this, pane](Qt::MouseButton, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, int x,
                         int y) { RunGuarded([&] { E1MouseDown(pane, buttons, keys, x, y); }); });
}

void TfrmMain::showEvent(QShowEvent* event) {
    TfrmRoot::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored. The
    // settings are loaded only for a show that the program itself asked for.
    if (!event->spontaneous())
        FormShow();
}

// What the first frame does not show waits until it is painted: the spelling's dictionaries and
// the saved panes, whose libraries and reading would otherwise delay it.
void TfrmMain::paintEvent(QPaintEvent* event) {
    TfrmRoot::paintEvent(event);
    // The timer fires from the event loop, once this paint has returned. Several paints may queue
    // several calls before the first one runs; the test in AfterFirstFrame lets only one through.
    if (!FFirstFrameShown)
        QTimer::singleShot(0, this, Guarded(this, &TfrmMain::AfterFirstFrame));
}

void TfrmMain::AfterFirstFrame() {
    if (FFirstFrameShown)
        return;
    // Set before the work, so that a paint during it queues no further call.
    FFirstFrameShown = true;
    ApplyWritingOptions();
    ApplyHistoryOptions();
}

void TfrmMain::changeEvent(QEvent* event) {
    TfrmRoot::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        ApplyColours();
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The size is the same but the sides have changed, so the controls are placed again, and
        // then the labels, which stand at the leading edge.
        FLayout.Place(size());
        PlaceLanguageLabels();
    }
    // This event also comes when the window loses its activation; isActiveWindow leaves only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActivateWhenIdle();
}

// The automatic paste is a command of its own: it waits while a translation runs.
void TfrmMain::ActivateWhenIdle() {
    if (!IsTranslating())
        FormActivate();
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
    // A plain Escape stops here, because the base class could close the window on it as a dialog
    // does. Escape with a modifier is passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->Label1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release must lie inside the label: a press dragged off it and let go elsewhere does
        // nothing, as with a button.
        if (mouse->button() == Qt::LeftButton && m_ui->Label1->rect().contains(mouse->position().toPoint()))
            Label1Click();
    }
    return TfrmRoot::eventFilter(watched, event);
}

void TfrmMain::FormShow() {
    LoadSettings();
}

// The session reads the settings and hands the proxy to the client, after its run when one is
// going; the window then shows them (ApplySettings).
void TfrmMain::LoadSettings() {
    FSession->ReloadSettings();
}

void TfrmMain::ApplySettings() {
    ApplyHistoryOptions();
    ApplyDirection();
}

void TfrmMain::ApplyProxy() {
    FSession->ApplyProxy();
}

void TfrmMain::ApplyDirection() {
    const LanguagePair languages = LanguagesOf(Params.Direction);
    const bool fromArabic = Params.Direction == TranslationDirection::ArabicToEnglish;
    // Showing the direction is not a click: nothing is written.
    {
        // Without the blockers setChecked would emit toggled, and rbEngToChnClick would save the
        // direction and come back here. The inner braces end the blocking right after the change.
        const QSignalBlocker blockEnglish(m_ui->rbEngToChn);
        const QSignalBlocker blockArabic(m_ui->rbChnToEng);
        (fromArabic ? m_ui->rbChnToEng : m_ui->rbEngToChn)->setChecked(true);
    }
    SetCaption(m_ui->labFromLang, LanguageName(languages.sourceName));
    SetCaption(m_ui->labToLang, LanguageName(languages.targetName));
    // The names are put together from the labels, so this must follow SetCaption; earlier, a pane
    // would be named after the previous language.
    m_ui->E1->setAccessibleName(PaneName(m_ui->labFrom, m_ui->labFromLang));
    m_ui->e2->setAccessibleName(PaneName(m_ui->labTo, m_ui->labToLang));
    if (fromArabic) {
        m_ui->E1->SetDirRTL();
        m_ui->e2->SetDirLTR();
    } else {
        m_ui->E1->SetDirLTR();
        m_ui->e2->SetDirRTL();
    }
    m_ui->E1->Invalidate();
    m_ui->e2->Invalidate();
}

// A change of direction toggles both radio buttons, one off and one on, and both are connected to
// this slot. The one going off is ignored, so the direction is stored once.
void TfrmMain::rbEngToChnClick(bool checked) {
    if (!checked)
        return;
    const TranslationDirection direction = m_ui->rbEngToChn->isChecked()
                                               ? TranslationDirection::EnglishToArabic
                                               : TranslationDirection::ArabicToEnglish;
    // A direction that cannot be stored is not taken: the window keeps showing the stored one.
    try {
        // The file comes first and Params second. If English to Arabic is stored and saving Arabic
        // to English throws, Params.Direction still says English to Arabic, and ApplyDirection
        // sets the buttons back to it.
        SettingsFile(IniFileName).SaveDirection(direction);
        Params.Direction = direction;
    } catch (const AppException& error) {
        ApplyDirection();
        PlaceLanguageLabels();
        // Thrown on once the window is consistent again, so that the failure still reaches whoever
        // called the slot.
        throw;
    }
    ApplyDirection();
    // New captions have new widths, so the label pairs are placed again after them.
    PlaceLanguageLabels();
}

void TfrmMain::btnHelpClick() {
    pmHelp->popup(HelpMenuCorner());
}

void TfrmMain::E1Create() {
    // The pane is known only through sender(), so this works when run from a pane's signal; with
    // no sender the cast gives null and nothing is done.
    if (auto* pane = qobject_cast<RichTextPane*>(sender())) {
        pane->AddStyleSheet(PaneStyleSheet.arg(14));
        // The style sheet carries a fixed 14 pixels; the size in use, which may be another, is set
        // after it.
        pane->SetTextSize(FTextSize);
    }
}

void TfrmMain::E1MouseDown(RichTextPane* sender, Qt::MouseButtons shift, Qt::KeyboardModifiers keys, int x,
                           int y) {
    // Only Shift, Ctrl and Alt are part of the shift state; other keys do not stop the menu.
    const Qt::KeyboardModifiers shiftKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The buttons must equal the right one alone: with the left held as well the values differ,
    // and no menu opens.
    if (shift == Qt::RightButton && !(keys & shiftKeys))
        sender->ShowContextMenu(x, y);
}

void TfrmMain::miOptionsClick() {
    // The callback brings the open window in line with the options. The labels, settings and
    // writing aids are applied each time; the global shortcuts are read from the settings file and
    // bound again only if SetGlobalShortcuts has given the window some.
    TfrmOptions::Execute(
        this,
        [this] {
            PlaceLanguageLabels();
            LoadSettings();
            ApplyWritingOptions();
            if (FGlobalShortcuts)
                FGlobalShortcuts->Apply(SettingsFile(IniFileName).LoadShortcuts());
        },
        FGlobalShortcuts);
}

void TfrmMain::miAboutClick() {
    // The dialog can live on the stack because exec returns only after it is closed.
    TfrmAbout about;
    about.exec();
}

void TfrmMain::miTryClick() {
    Links::OpenMorvessaPage();
}

void TfrmMain::miWebSiteClick() {
    Links::OpenHomePage();
}

void TfrmMain::miContactUsClick() {
    Links::OpenContactMail();
}

void TfrmMain::Label1Click() {
    Links::OpenMorvessaPage();
}

// Each pane has its own slot for a timeout, though both show the same message.
void TfrmMain::E1Timeout() {
    ShowMsg(Text(QStringLiteral("strTimeOut")), MsgInformation);
}

void TfrmMain::e2Timeout() {
    ShowMsg(Text(QStringLiteral("strTimeOut")), MsgInformation);
}
