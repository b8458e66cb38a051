#include "options/frm_Options.h"

#include "core/AppException.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "options/DictionaryPage.h"
#include "options/OptionsPage.h"
#include "options/ServicesPage.h"
#include "options/SpellingPage.h"
#include "platform/Application.h"
#include "settings/Params.h"

// The generated form names its parameter after the form, as the global dialog pointer is named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_frm_Options.h"
#pragma GCC diagnostic pop

#include <QKeyEvent>
#include <QShowEvent>

QPointer<TfrmOptions> frmOptions;

namespace {

const QString LanguageFile = QStringLiteral("English.ini");

constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ConnectionPage = 1;

} // namespace

TfrmOptions::TfrmOptions(const QString& settingsFile, const QString& langFile, QWidget* parent)
    : TfrmRoot(parent), m_settings(settingsFile), m_langFile(langFile),
      m_ui(std::make_unique<Ui::TfrmOptions>()) {
    m_ui->setupUi(this);
    // A dialog border: the client area keeps the size of the form description.
    setFixedSize(457, 283);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Before the language components, which caption the controls that exist when they start.
    // The services beside the connection, which all services go through; the dictionary after them.
    AddPage(new ServicesPage(m_ui->PageControl1), tr("Services"));
    m_dictionary = new DictionaryPage(m_ui->PageControl1);
    AddPage(m_dictionary, QStringLiteral("Dictionary"));
    auto* spelling = new SpellingPage(m_ui->PageControl1);
    AddPage(spelling, spelling->Title());
    CreateLanguageComponents();
    m_dictionary->CreateLanguageComponent(this, LanguageFile);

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
    FormCreate();
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::AddPage(OptionsPage* page, const QString& title) {
    m_ui->PageControl1->insertTab(ConnectionPage + 1 + int(m_pages.size()), page, title);
    m_pages.append(page);
}

// The components follow the controls, with their settings in stored order and Active last: its
// pass translates the controls that exist by then.
void TfrmOptions::CreateLanguageComponents() {
    smlFormLangRes1 = new TsmlFormLangRes(this);
    smlFormLangRes1->setObjectName(QStringLiteral("smlFormLangRes1"));
    smlFormLangRes1->setLangFileName(LanguageFile);
    smlFormLangRes1->setIgnoreEmptyString(true);
    smlFormLangRes1->setAutoCreateMode(false);
    smlFormLangRes1->setAddBracket(false);
    smlFormLangRes1->setStringProperties({QStringLiteral("Caption")});
    smlFormLangRes1->setStringsProperties({QStringLiteral("Tabs")});
    // The Spelling page captions its controls from a section of its own.
    smlFormLangRes1->setIgnoreControls(QStringList{QStringLiteral("rbTransNo2")} +
                                       SpellingPage::ControlNames());
    smlFormLangRes1->setIgnoreFormCaption(true);
    smlFormLangRes1->setIncludeListViewItems(false);
    smlFormLangRes1->setIncludeListViewHead(true);
    smlFormLangRes1->setIncludeTreeViewItems(false);
    smlFormLangRes1->setActive(true);

    smlMsgLangRes1 = new TsmlMsgLangRes(this);
    smlMsgLangRes1->setObjectName(QStringLiteral("smlMsgLangRes1"));
    smlMsgLangRes1->setLangFileName(LanguageFile);
    smlMsgLangRes1->setIgnoreEmptyString(false);
    smlMsgLangRes1->setAutoCreateMode(false);
    smlMsgLangRes1->setAddBracket(false);
    smlMsgLangRes1->setMsgList({QStringLiteral("strInfomation=Information")});
    smlMsgLangRes1->setActive(true);
}

void TfrmOptions::Execute(QWidget* mainForm, const std::function<void()>& afterClose) {
    std::unique_ptr<TfrmOptions> dialog;
    try {
        dialog = std::make_unique<TfrmOptions>(IniFileName);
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
    m_ui->cmbLang->setCurrentIndex(m_ui->cmbLang->findText(Params.DisplayLanguage));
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
    const bool unreadable = !m_settings.LoadPassword().plain;
    m_ui->edtPassword->setPlaceholderText(unreadable ? tr("stored password cannot be read") : QString());
    m_ui->edtPassword->setToolTip(unreadable ? tr("The stored password cannot be read with this user's key. "
                                                  "It is kept until you type a new one.")
                                             : QString());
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
    m_ui->cmbLang->setCurrentIndex(m_ui->cmbLang->findText(QStringLiteral("English")));
    m_ui->rbNoProxy->setChecked(true);
    for (OptionsPage* page : m_pages)
        page->Reset();
    const SettingsFile::HistoryOptions history;
    m_ui->chkKeepHistory->setChecked(history.Keep);
    m_ui->spnHistoryLimit->setValue(history.Limit);
    m_ui->chkRestorePanes->setChecked(history.RestorePanes);
}

void TfrmOptions::cmbLangChange() {
    try {
        SaveSettings();
    } catch (const AppException& error) {
        ShowSaveFailure(error);
        return;
    }
    ApplyLangFile();
}

void TfrmOptions::ApplyLangFile() {
    smlFormLangRes1->setLangFileName(m_langFile);
    smlMsgLangRes1->setLangFileName(m_langFile);
    m_dictionary->SetLangFileName(m_langFile);
}

void TfrmOptions::SaveSettings() {
    SettingsFile::Options options;
    options.AutoPaste = m_ui->chkAutoPaste->isChecked();
    options.AutoCopy = m_ui->chkAutoCopy->isChecked();
    options.DisplayLanguage = m_ui->cmbLang->currentText();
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
    const SettingsFile::HistoryOptions history{m_ui->chkKeepHistory->isChecked(),
                                               m_ui->spnHistoryLimit->value(),
                                               m_ui->chkRestorePanes->isChecked()};
    if (history != m_settings.LoadHistory())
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
            Application::ShowException(tr("The port must be a number from 1 to 65535"));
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
        Application::ShowException(tr("The password is too long to be stored. Please use a shorter one"));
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
    Application::ShowException(
        tr("The settings were not saved. %1. Close the dialog again to leave without saving").arg(cause));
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
