#include "options/frm_Options.h"

#include "core/AppException.h"
#include "langres/CurrentLangFile.h"
#include "langres/LanguageFiles.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "options/DesktopPage.h"
#include "options/DictionaryPage.h"
#include "options/InterfaceLanguageFrame.h"
#include "options/OptionsPage.h"
#include "options/RecognitionPage.h"
#include "options/ServicesPage.h"
#include "options/ShortcutsPage.h"
#include "options/SpeechPage.h"
#include "options/SpellingPage.h"
#include "platform/Application.h"
#include "platform/InterfaceLanguage.h"
#include "settings/Params.h"

// The generated form names its parameter after the form, as the global dialog pointer is named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_frm_Options.h"
#pragma GCC diagnostic pop

#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabBar>

QPointer<TfrmOptions> frmOptions;

namespace {

constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ConnectionPage = 1;

} // namespace

TfrmOptions::TfrmOptions(const QString& settingsFile, const QString& langFile, QWidget* parent,
                         GlobalShortcuts* shortcuts)
    : TfrmRoot(parent), m_settings(settingsFile), m_langFile(langFile),
      m_ui(std::make_unique<Ui::TfrmOptions>()) {
    m_ui->setupUi(this);
    // A dialog border: the client area keeps the size of the form description.
    setFixedSize(457, 283);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Before the language components, which caption the controls that exist when they start.
    // The services beside the connection, which all services go through; the dictionary after them.
    auto* services = new ServicesPage(m_ui->PageControl1);
    AddPage(services, services->windowTitle());
    m_dictionary = new DictionaryPage(m_ui->PageControl1);
    AddPage(m_dictionary, m_dictionary->windowTitle());
    m_shortcuts = new ShortcutsPage(shortcuts, m_ui->PageControl1);
    AddPage(m_shortcuts, m_shortcuts->Title());
    m_recognition = new RecognitionPage(m_ui->PageControl1);
    m_recognition->SetLangFileName(CurrentLangFile::Name());
    AddPage(m_recognition, m_recognition->Title());
    m_desktop = new DesktopPage(QSystemTrayIcon::isSystemTrayAvailable(), m_ui->PageControl1);
    AddPage(m_desktop, m_desktop->Title());
    fraInterfaceLanguage = new TfraInterfaceLanguage(m_ui->rgLang);
    setTabOrder(m_ui->cmbLang, fraInterfaceLanguage->Digits());
    m_spelling = new SpellingPage(m_ui->PageControl1);
    AddPage(m_spelling, m_spelling->Title());
    FillLanguages();
    CreateLanguageComponents();
    services->SetMessages(smlOptionsMessages);
    m_services = services;
    m_dictionary->CreateLanguageComponent(this, CurrentLangFile::Name());
    m_desktop->CreateLanguageComponents(CurrentLangFile::Name());
    CaptionDesktopPage();
    fraInterfaceLanguage->SetLangFileName(CurrentLangFile::Name());
    m_ui->spnHistoryLimit->setLocale(InterfaceLanguage::NumberLocale());
    // Its texts come from a section of its own.
    m_speech = new SpeechPage(m_ui->PageControl1);
    m_speech->SetLangFileName(CurrentLangFile::Name());
    AddPage(m_speech, m_speech->Title());
    FitTabs();

    connect(m_ui->rbNoProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(m_ui->rbManuallyProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(m_ui->chkKeepHistory, &QCheckBox::toggled, m_ui->spnHistoryLimit, &QWidget::setEnabled);
    connect(m_ui->btnDefault, &QPushButton::clicked, this, &TfrmOptions::btnDefaultClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, [this] { done(ResultOk); });
    // Only the user's choice changes the language, not a selection made from code.
    connect(m_ui->cmbLang, &QComboBox::activated, this, &TfrmOptions::cmbLangChange);
    connect(fraInterfaceLanguage->Digits(), &QComboBox::activated, this, &TfrmOptions::cmbLangChange);
    FormCreate();
}

TfrmOptions::~TfrmOptions() = default;

// Every page's tab stays in sight: the dialog widens for its row of tabs rather than hide some
// behind scroll arrows. Before the first show, so that a mirrored reading takes these places.
void TfrmOptions::FitTabs() {
    QTabWidget* tabs = m_ui->PageControl1;
    tabs->setUsesScrollButtons(false);
    const int lacking = tabs->tabBar()->sizeHint().width() + 4 - tabs->width();
    if (lacking <= 0)
        return;
    setFixedSize(width() + lacking, height());
    tabs->resize(tabs->width() + lacking, tabs->height());
    m_ui->btnOk->move(m_ui->btnOk->x() + lacking, m_ui->btnOk->y());
}

void TfrmOptions::AddPage(OptionsPage* page, const QString& title) {
    m_ui->PageControl1->insertTab(ConnectionPage + 1 + int(m_pages.size()), page, title);
    m_pages.append(page);
}

// The components follow the controls, with their settings in stored order and Active last: its
// pass translates the controls that exist by then.
void TfrmOptions::CreateLanguageComponents() {
    smlFormLangRes1 = new TsmlFormLangRes(this);
    smlFormLangRes1->setObjectName(QStringLiteral("smlFormLangRes1"));
    smlFormLangRes1->setLangFileName(CurrentLangFile::Name());
    smlFormLangRes1->setIgnoreEmptyString(true);
    smlFormLangRes1->setAutoCreateMode(false);
    smlFormLangRes1->setAddBracket(false);
    smlFormLangRes1->setStringProperties({QStringLiteral("Caption")});
    smlFormLangRes1->setStringsProperties({QStringLiteral("Tabs")});
    // The Shortcuts, Recognition, Desktop and Spelling pages caption their controls (and the Shortcuts page
    // its tab) from sections of their own.
    smlFormLangRes1->setIgnoreControls(
        QStringList{QStringLiteral("rbTransNo2"), QStringLiteral("tsShortcuts"),
                    QStringLiteral("labRecognitionLanguages"), QStringLiteral("cmbRecognitionLanguages"),
                    QStringLiteral("chkTranslateAtOnce")} +
        m_desktop->OwnControls() + SpellingPage::ControlNames());
    smlFormLangRes1->setIgnoreFormCaption(true);
    smlFormLangRes1->setIncludeListViewItems(false);
    smlFormLangRes1->setIncludeListViewHead(true);
    smlFormLangRes1->setIncludeTreeViewItems(false);
    smlFormLangRes1->setActive(true);

    smlMsgLangRes1 = new TsmlMsgLangRes(this);
    smlMsgLangRes1->setObjectName(QStringLiteral("smlMsgLangRes1"));
    smlMsgLangRes1->setLangFileName(CurrentLangFile::Name());
    smlMsgLangRes1->setIgnoreEmptyString(false);
    smlMsgLangRes1->setAutoCreateMode(false);
    smlMsgLangRes1->setAddBracket(false);
    smlMsgLangRes1->setMsgList({QStringLiteral("strInfomation=Information")});
    smlMsgLangRes1->setActive(true);

    // The texts the dialog and the services page set themselves; the title among them, which the
    // form pass leaves alone.
    smlOptionsMessages = new TsmlMsgLangRes(this);
    smlOptionsMessages->setObjectName(QStringLiteral("smlOptionsMessages"));
    smlOptionsMessages->setLangFileName(CurrentLangFile::Name());
    smlOptionsMessages->setIgnoreEmptyString(false);
    smlOptionsMessages->setAutoCreateMode(false);
    smlOptionsMessages->setAddBracket(false);
    smlOptionsMessages->setMsgList(
        QStringList{
            QStringLiteral("strOptionsCaption=Options"),
            QStringLiteral("strPasswordUnreadable=stored password cannot be read"),
            QStringLiteral("strPasswordUnreadableHint=The stored password cannot be read with this user's "
                           "key. It is kept until you type a new one."),
            QStringLiteral("strBadPort=The port must be a number from 1 to 65535"),
            QStringLiteral(
                "strPasswordTooLong=The password is too long to be stored. Please use a shorter one"),
            QStringLiteral(
                "strNotSaved=The settings were not saved. %1. Close the dialog again to leave without "
                "saving")} +
        ServicesPage::MessageTexts());
    smlOptionsMessages->setActive(true);
    setWindowTitle(Text(QStringLiteral("strOptionsCaption")));
}

// The password box says so when the stored password cannot be read with this user's key.
void TfrmOptions::ShowPasswordState() {
    const bool unreadable = !m_settings.LoadPassword().plain;
    m_ui->edtPassword->setPlaceholderText(unreadable ? Text(QStringLiteral("strPasswordUnreadable"))
                                                     : QString());
    m_ui->edtPassword->setToolTip(unreadable ? Text(QStringLiteral("strPasswordUnreadableHint")) : QString());
}

QString TfrmOptions::Text(const QString& name) const {
    return smlOptionsMessages->Message(name);
}

void TfrmOptions::Execute(QWidget* mainForm, const std::function<void()>& afterClose,
                          GlobalShortcuts* shortcuts) {
    std::unique_ptr<TfrmOptions> dialog;
    try {
        dialog = std::make_unique<TfrmOptions>(IniFileName, QString(), nullptr, shortcuts);
        frmOptions = dialog.get();
        dialog->setCentreOver(mainForm);
        dialog->exec();
        afterClose();
    } catch (const AppException& error) {
        Application::ShowException(error.message());
    }
}

void TfrmOptions::FormCreate() {
    TfrmRoot::FormCreate();
    m_ui->PageControl1->setCurrentIndex(0);
}

void TfrmOptions::showEvent(QShowEvent* event) {
    TfrmRoot::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmOptions::FormShow() {
    ShowSettings();
}

// The stored password is looked at when the dialog shows, so that it says so when it cannot be
// read; a password box left as shown keeps it (see SaveSettings).
void TfrmOptions::ShowSettings() {
    m_ui->chkAutoPaste->setChecked(Params.AutoPaste);
    m_ui->chkAutoCopy->setChecked(Params.AutoCopy);
    m_ui->chkDirectionFromText->setChecked(Params.DirectionFromText);
    ShowLanguage();
    if (Params.NoProxy) {
        m_ui->rbNoProxy->setChecked(true);
        m_ui->edtAddress->clear();
        m_ui->edtPort->clear();
        m_ui->edtUserName->clear();
        m_ui->edtPassword->clear();
    } else {
        m_ui->rbManuallyProxy->setChecked(true);
        m_ui->edtAddress->setText(Params.Address);
        m_ui->edtPort->setText(Params.Port);
        m_ui->edtUserName->setText(Params.UserName);
        m_ui->edtPassword->setText(Params.Password);
    }
    const SettingsFile::HistoryOptions history = m_settings.LoadHistory();
    m_ui->chkKeepHistory->setChecked(history.Keep);
    m_ui->spnHistoryLimit->setValue(history.Limit);
    m_ui->spnHistoryLimit->setEnabled(history.Keep);
    m_ui->chkRestorePanes->setChecked(history.RestorePanes);
    m_shownPassword = m_ui->edtPassword->text();
    ShowPasswordState();
    rbNoProxyClick();
    for (OptionsPage* page : m_pages)
        page->Load(Params, m_settings);
}

// Read-only boxes stay focusable so their texts can still be selected and copied.
void TfrmOptions::rbNoProxyClick() {
    const auto setBoxes = [this](bool readOnly, QPalette::ColorRole colour) {
        for (QLineEdit* box : {m_ui->edtAddress, m_ui->edtPort, m_ui->edtUserName, m_ui->edtPassword}) {
            box->setReadOnly(readOnly);
            QPalette boxPalette = box->palette();
            boxPalette.setColor(QPalette::Base, palette().color(colour));
            box->setPalette(boxPalette);
        }
    };
    if (m_ui->rbNoProxy->isChecked())
        setBoxes(true, QPalette::Window);
    if (m_ui->rbManuallyProxy->isChecked())
        setBoxes(false, QPalette::Base);
}

// Resets the controls only: the boxes keep their texts and nothing is written before the close.
void TfrmOptions::btnDefaultClick() {
    m_ui->chkAutoPaste->setChecked(false);
    m_ui->chkAutoCopy->setChecked(false);
    m_ui->chkDirectionFromText->setChecked(TParams().DirectionFromText);
    m_ui->cmbLang->setCurrentIndex(m_ui->cmbLang->findData(QStringLiteral("English")));
    fraInterfaceLanguage->Show(InterfaceLanguage::Digits::Usual);
    m_ui->rbNoProxy->setChecked(true);
    for (OptionsPage* page : m_pages)
        page->Reset();
    const SettingsFile::HistoryOptions history;
    m_ui->chkKeepHistory->setChecked(history.Keep);
    m_ui->spnHistoryLimit->setValue(history.Limit);
    m_ui->chkRestorePanes->setChecked(history.RestorePanes);
}

// Every language file at hand, by the language's own name; the settings keep the file's name.
void TfrmOptions::FillLanguages() {
    for (const LanguageFiles::Entry& language : LanguageFiles::Available())
        m_ui->cmbLang->addItem(language.name, language.id);
}

// The stored choice, or the language the windows speak when none is stored.
void TfrmOptions::ShowLanguage() {
    const QString stored = Params.DisplayLanguage;
    const QString shown = stored.isEmpty() ? QFileInfo(InterfaceLanguage::File()).completeBaseName() : stored;
    int index = m_ui->cmbLang->findData(shown, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0)
        index = m_ui->cmbLang->findText(shown);
    m_ui->cmbLang->setCurrentIndex(index);
    fraInterfaceLanguage->Show(InterfaceLanguage::DigitsFromName(Params.Digits));
}

// Saved first: a language that cannot be stored is not taken. Every open window then speaks it.
void TfrmOptions::cmbLangChange() {
    try {
        SaveSettings();
    } catch (const AppException& error) {
        ShowSaveFailure(error);
        return;
    }
    const QString language =
        m_ui->cmbLang->currentIndex() < 0 ? Params.DisplayLanguage : m_ui->cmbLang->currentData().toString();
    CurrentLangFile::Choose(LanguageFiles::PathFor(language), fraInterfaceLanguage->Chosen());
}

void TfrmOptions::ApplyLanguage() {
    ApplyLangFile();
    m_ui->spnHistoryLimit->setLocale(InterfaceLanguage::NumberLocale());
}

void TfrmOptions::ApplyLangFile() {
    ApplyLangFile(m_langFile.isEmpty() ? CurrentLangFile::Name() : m_langFile);
}

void TfrmOptions::ApplyLangFile(const QString& langFile) {
    smlFormLangRes1->setLangFileName(langFile);
    smlMsgLangRes1->setLangFileName(langFile);
    smlOptionsMessages->setLangFileName(langFile);
    m_dictionary->SetLangFileName(langFile);
    fraInterfaceLanguage->SetLangFileName(langFile);
    m_shortcuts->SetLangFileName(langFile);
    m_ui->PageControl1->setTabText(m_ui->PageControl1->indexOf(m_shortcuts), m_shortcuts->Title());
    m_recognition->SetLangFileName(langFile);
    m_ui->PageControl1->setTabText(m_ui->PageControl1->indexOf(m_recognition), m_recognition->Title());
    m_speech->SetLangFileName(langFile);
    m_ui->PageControl1->setTabText(m_ui->PageControl1->indexOf(m_speech), m_speech->Title());
    m_desktop->SetLangFileName(langFile);
    m_spelling->SetLangFileName(langFile);
    m_ui->PageControl1->setTabText(m_ui->PageControl1->indexOf(m_spelling), m_spelling->Title());
    CaptionDesktopPage();
    m_services->ApplyTexts();
    ShowPasswordState();
    setWindowTitle(Text(QStringLiteral("strOptionsCaption")));
}

// Its tab's text comes from its own section of the language file.
void TfrmOptions::CaptionDesktopPage() {
    m_ui->PageControl1->setTabText(m_ui->PageControl1->indexOf(m_desktop), m_desktop->Title());
}

void TfrmOptions::SaveSettings() {
    SettingsFile::Options options;
    options.AutoPaste = m_ui->chkAutoPaste->isChecked();
    options.AutoCopy = m_ui->chkAutoCopy->isChecked();
    // A stored language whose file is not at hand stays stored.
    options.DisplayLanguage =
        m_ui->cmbLang->currentIndex() < 0 ? Params.DisplayLanguage : m_ui->cmbLang->currentData().toString();
    options.Digits = InterfaceLanguage::DigitsName(fraInterfaceLanguage->Chosen());
    // Written once the user changes it: until then the default holds.
    if (m_ui->chkDirectionFromText->isChecked() != Params.DirectionFromText)
        options.DirectionFromText = m_ui->chkDirectionFromText->isChecked();
    options.NoProxy = m_ui->rbNoProxy->isChecked();
    options.Address = m_ui->edtAddress->text();
    options.Port = m_ui->edtPort->text();
    options.UserName = m_ui->edtUserName->text();
    if (m_ui->edtPassword->text() != m_shownPassword)
        options.NewPassword = m_ui->edtPassword->text();
    for (const OptionsPage* page : m_pages)
        page->Save(options);
    m_settings.SaveOptions(options);
    // The history's section is written once the user changes it: until then the defaults hold.
    SettingsFile::HistoryOptions history = m_settings.LoadHistory();
    const SettingsFile::HistoryOptions stored = history;
    history.Keep = m_ui->chkKeepHistory->isChecked();
    history.Limit = m_ui->spnHistoryLimit->value();
    history.RestorePanes = m_ui->chkRestorePanes->isChecked();
    if (history != stored)
        m_settings.SaveHistory(history);
}

// A text of blanks only counts as filled; a port that is no number is saved (applying the proxy
// then says so), while a number that no port can have is refused here.
bool TfrmOptions::FormClose() {
    if (m_ui->rbManuallyProxy->isChecked()) {
        if (m_ui->edtAddress->text().isEmpty())
            return RefuseClose(m_ui->edtAddress);
        if (m_ui->edtPort->text().isEmpty())
            return RefuseClose(m_ui->edtPort);
        if (SettingsFile::PortOutOfRange(m_ui->edtPort->text())) {
            RefuseClose(m_ui->edtPort);
            Application::ShowException(Text(QStringLiteral("strBadPort")));
            return false;
        }
    }
    for (OptionsPage* page : m_pages) {
        QString message;
        if (QWidget* control = page->Malformed(&message))
            return RefusePageClose(page, control, message);
    }
    if (!SettingsFile::PasswordFits(m_ui->edtPassword->text())) {
        RefuseClose(m_ui->edtPassword);
        Application::ShowException(Text(QStringLiteral("strPasswordTooLong")));
        return false;
    }
    SaveSettings();
    return true;
}

bool TfrmOptions::RefuseClose(QLineEdit* box) {
    m_ui->PageControl1->setCurrentIndex(ConnectionPage);
    box->setFocus();
    return false;
}

bool TfrmOptions::RefusePageClose(QWidget* page, QWidget* control, const QString& message) {
    m_ui->PageControl1->setCurrentWidget(page);
    control->setFocus();
    Application::ShowException(message);
    return false;
}

// A failed save refuses this close and says why; the next close leaves without saving, so the
// dialog can always be left.
void TfrmOptions::done(int result) {
    if (!m_saveFailed) {
        try {
            if (!FormClose()) {
                setResult(0);
                return;
            }
        } catch (const AppException& error) {
            setResult(0);
            ShowSaveFailure(error);
            return;
        }
    }
    TfrmRoot::done(result);
}

void TfrmOptions::ShowSaveFailure(const AppException& error) {
    m_saveFailed = true;
    const QString cause =
        error.reason().isEmpty() ? error.message() : error.message() + ": " + error.reason();
    Application::ShowException(Text(QStringLiteral("strNotSaved")).arg(cause));
}

void TfrmOptions::reject() {
    done(ResultCancel);
}

// The dialog has no cancel button: Escape closes nothing.
void TfrmOptions::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}
