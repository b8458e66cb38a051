#include "options/frm_Options.h"

#include "core/AppException.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "options/ServicesPage.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "settings/ServiceSettings.h"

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
      FUi(std::make_unique<Ui::TfrmOptions>()) {
    FUi->setupUi(this);
    // A dialog border: the client area keeps the size of the form description.
    setFixedSize(457, 283);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Before the language components, which caption the controls that exist when they start.
    m_services = new ServicesPage(FUi->PageControl1);
    // Beside the connection, which all services go through; the history comes after.
    FUi->PageControl1->insertTab(2, m_services, tr("Services"));
    CreateLanguageComponents();

    connect(FUi->rbNoProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(FUi->rbManuallyProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(FUi->chkKeepHistory, &QCheckBox::toggled, FUi->spnHistoryLimit, &QWidget::setEnabled);
    connect(FUi->btnDefault, &QPushButton::clicked, this, &TfrmOptions::btnDefaultClick);
    connect(FUi->btnOk, &QPushButton::clicked, this, [this] { done(ResultOk); });
    // Only the user's choice changes the language, not a selection made from code.
    connect(FUi->cmbLang, &QComboBox::activated, this, &TfrmOptions::cmbLangChange);
    FormCreate();
}

TfrmOptions::~TfrmOptions() = default;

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
    smlFormLangRes1->setIgnoreControls({QStringLiteral("rbTransNo2")});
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
    FUi->PageControl1->setCurrentIndex(0);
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
    FUi->chkAutoPaste->setChecked(Params.AutoPaste);
    FUi->chkAutoCopy->setChecked(Params.AutoCopy);
    FUi->chkDirectionFromText->setChecked(Params.DirectionFromText);
    FUi->cmbLang->setCurrentIndex(FUi->cmbLang->findText(Params.DisplayLanguage));
    if (Params.NoProxy) {
        FUi->rbNoProxy->setChecked(true);
        FUi->edtAddress->clear();
        FUi->edtPort->clear();
        FUi->edtUserName->clear();
        FUi->edtPassword->clear();
    } else {
        FUi->rbManuallyProxy->setChecked(true);
        FUi->edtAddress->setText(Params.Address);
        FUi->edtPort->setText(Params.Port);
        FUi->edtUserName->setText(Params.UserName);
        FUi->edtPassword->setText(Params.Password);
    }
    const SettingsFile::HistoryOptions history = m_settings.LoadHistory();
    FUi->chkKeepHistory->setChecked(history.Keep);
    FUi->spnHistoryLimit->setValue(history.Limit);
    FUi->spnHistoryLimit->setEnabled(history.Keep);
    FUi->chkRestorePanes->setChecked(history.RestorePanes);
    m_shownPassword = FUi->edtPassword->text();
    const bool unreadable = !m_settings.LoadPassword().plain;
    FUi->edtPassword->setPlaceholderText(unreadable ? tr("stored password cannot be read") : QString());
    FUi->edtPassword->setToolTip(unreadable ? tr("The stored password cannot be read with this user's key. "
                                                 "It is kept until you type a new one.")
                                            : QString());
    rbNoProxyClick();
    m_services->Show(Params.Services, Params.WebAddress,
                     ServiceSettings(m_settings.fileName()).KeyUnreadable());
}

// Read-only boxes stay focusable so their texts can still be selected and copied.
void TfrmOptions::rbNoProxyClick() {
    const auto setBoxes = [this](bool readOnly, QPalette::ColorRole colour) {
        for (QLineEdit* box : {FUi->edtAddress, FUi->edtPort, FUi->edtUserName, FUi->edtPassword}) {
            box->setReadOnly(readOnly);
            QPalette boxPalette = box->palette();
            boxPalette.setColor(QPalette::Base, palette().color(colour));
            box->setPalette(boxPalette);
        }
    };
    if (FUi->rbNoProxy->isChecked())
        setBoxes(true, QPalette::Window);
    if (FUi->rbManuallyProxy->isChecked())
        setBoxes(false, QPalette::Base);
}

// Resets the controls only: the boxes keep their texts and nothing is written before the close.
void TfrmOptions::btnDefaultClick() {
    FUi->chkAutoPaste->setChecked(false);
    FUi->chkAutoCopy->setChecked(false);
    FUi->chkDirectionFromText->setChecked(TParams().DirectionFromText);
    FUi->cmbLang->setCurrentIndex(FUi->cmbLang->findText(QStringLiteral("English")));
    FUi->rbNoProxy->setChecked(true);
    m_services->Reset();
    const SettingsFile::HistoryOptions history;
    FUi->chkKeepHistory->setChecked(history.Keep);
    FUi->spnHistoryLimit->setValue(history.Limit);
    FUi->chkRestorePanes->setChecked(history.RestorePanes);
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
}

void TfrmOptions::SaveSettings() {
    SettingsFile::Options options;
    options.AutoPaste = FUi->chkAutoPaste->isChecked();
    options.AutoCopy = FUi->chkAutoCopy->isChecked();
    options.DisplayLanguage = FUi->cmbLang->currentText();
    // Written once the user changes it: until then the default holds.
    if (FUi->chkDirectionFromText->isChecked() != Params.DirectionFromText)
        options.DirectionFromText = FUi->chkDirectionFromText->isChecked();
    options.NoProxy = FUi->rbNoProxy->isChecked();
    options.Address = FUi->edtAddress->text();
    options.Port = FUi->edtPort->text();
    options.UserName = FUi->edtUserName->text();
    if (FUi->edtPassword->text() != m_shownPassword)
        options.NewPassword = FUi->edtPassword->text();
    options.WebAddress = m_services->WebAddress();
    options.Services = m_services->Options();
    m_settings.SaveOptions(options);
    // The history's section is written once the user changes it: until then the defaults hold.
    const SettingsFile::HistoryOptions history{
        FUi->chkKeepHistory->isChecked(), FUi->spnHistoryLimit->value(), FUi->chkRestorePanes->isChecked()};
    if (history != m_settings.LoadHistory())
        m_settings.SaveHistory(history);
}

// A text of blanks only counts as filled; a port that is no number is saved (applying the proxy
// then says so), while a number that no port can have is refused here.
bool TfrmOptions::FormClose() {
    if (FUi->rbManuallyProxy->isChecked()) {
        if (FUi->edtAddress->text().isEmpty())
            return RefuseClose(FUi->edtAddress);
        if (FUi->edtPort->text().isEmpty())
            return RefuseClose(FUi->edtPort);
        if (SettingsFile::PortOutOfRange(FUi->edtPort->text())) {
            RefuseClose(FUi->edtPort);
            Application::ShowException(tr("The port must be a number from 1 to 65535"));
            return false;
        }
    }
    if (QLineEdit* box = m_services->MalformedAddress())
        return RefuseServicesClose(box, tr("A service address begins with http:// or https:// and names a "
                                           "server, like http://localhost:5000"));
    if (m_services->NoneChosen())
        return RefuseServicesClose(m_services, tr("Please tick at least one translation service"));
    if (!SettingsFile::PasswordFits(FUi->edtPassword->text())) {
        RefuseClose(FUi->edtPassword);
        Application::ShowException(tr("The password is too long to be stored. Please use a shorter one"));
        return false;
    }
    SaveSettings();
    return true;
}

bool TfrmOptions::RefuseClose(QLineEdit* box) {
    FUi->PageControl1->setCurrentIndex(ConnectionPage);
    box->setFocus();
    return false;
}

bool TfrmOptions::RefuseServicesClose(QWidget* control, const QString& message) {
    FUi->PageControl1->setCurrentWidget(m_services);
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
