#include "settings/frm_Options.h"

#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/AppException.h"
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

TfrmOptions::TfrmOptions(const QString& settingsFile, QWidget* parent)
    : TfrmRoot(parent), m_settings(settingsFile), ui(std::make_unique<Ui::TfrmOptions>()) {
    ui->setupUi(this);
    // A dialog border: the client area keeps the size of the form description.
    setFixedSize(457, 283);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    CreateLanguageComponents();

    connect(ui->rbNoProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(ui->rbManuallyProxy, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rbNoProxyClick();
    });
    connect(ui->btnDefault, &QPushButton::clicked, this, &TfrmOptions::btnDefaultClick);
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(ResultOk); });
    // Only the user's choice changes the language, not a selection made from code.
    connect(ui->cmbLang, &QComboBox::activated, this, &TfrmOptions::cmbLangChange);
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
    ui->PageControl1->setCurrentIndex(0);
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
    ui->chkAutoPaste->setChecked(Params.AutoPaste);
    ui->chkAutoCopy->setChecked(Params.AutoCopy);
    ui->cmbLang->setCurrentIndex(ui->cmbLang->findText(Params.DisplayLanguage));
    if (Params.NoProxy) {
        ui->rbNoProxy->setChecked(true);
        ui->edtAddress->clear();
        ui->edtPort->clear();
        ui->edtUserName->clear();
        ui->edtPassword->clear();
    } else {
        ui->rbManuallyProxy->setChecked(true);
        ui->edtAddress->setText(Params.Address);
        ui->edtPort->setText(Params.Port);
        ui->edtUserName->setText(Params.UserName);
        ui->edtPassword->setText(Params.Password);
    }
    m_shownPassword = ui->edtPassword->text();
    const bool unreadable = !m_settings.LoadPassword().plain;
    ui->edtPassword->setPlaceholderText(unreadable ? tr("stored password cannot be read") : QString());
    ui->edtPassword->setToolTip(unreadable ? tr("The stored password cannot be read with this user's key. "
                                                "It is kept until you type a new one.")
                                           : QString());
    rbNoProxyClick();
}

// Read-only boxes stay focusable so their texts can still be selected and copied.
void TfrmOptions::rbNoProxyClick() {
    const auto setBoxes = [this](bool readOnly, QPalette::ColorRole colour) {
        for (QLineEdit* box : {ui->edtAddress, ui->edtPort, ui->edtUserName, ui->edtPassword}) {
            box->setReadOnly(readOnly);
            QPalette boxPalette = box->palette();
            boxPalette.setColor(QPalette::Base, palette().color(colour));
            box->setPalette(boxPalette);
        }
    };
    if (ui->rbNoProxy->isChecked())
        setBoxes(true, QPalette::Button);
    if (ui->rbManuallyProxy->isChecked())
        setBoxes(false, QPalette::Base);
}

// Resets the controls only: the boxes keep their texts and nothing is written before the close.
void TfrmOptions::btnDefaultClick() {
    ui->chkAutoPaste->setChecked(false);
    ui->chkAutoCopy->setChecked(false);
    ui->cmbLang->setCurrentIndex(ui->cmbLang->findText(QStringLiteral("English")));
    ui->rbNoProxy->setChecked(true);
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
    smlFormLangRes1->setLangFileName(LangFile);
    smlMsgLangRes1->setLangFileName(LangFile);
}

void TfrmOptions::SaveSettings() {
    SettingsFile::Options options;
    options.AutoPaste = ui->chkAutoPaste->isChecked();
    options.AutoCopy = ui->chkAutoCopy->isChecked();
    options.DisplayLanguage = ui->cmbLang->currentText();
    options.NoProxy = ui->rbNoProxy->isChecked();
    options.Address = ui->edtAddress->text();
    options.Port = ui->edtPort->text();
    options.UserName = ui->edtUserName->text();
    if (ui->edtPassword->text() != m_shownPassword)
        options.NewPassword = ui->edtPassword->text();
    m_settings.SaveOptions(options);
}

// A text of blanks only counts as filled; the port is not checked for being a number.
bool TfrmOptions::FormClose() {
    if (ui->rbManuallyProxy->isChecked()) {
        if (ui->edtAddress->text().isEmpty())
            return RefuseClose(ui->edtAddress);
        if (ui->edtPort->text().isEmpty())
            return RefuseClose(ui->edtPort);
    }
    if (!SettingsFile::PasswordFits(ui->edtPassword->text())) {
        RefuseClose(ui->edtPassword);
        Application::ShowException(tr("The password is too long to be stored. Please use a shorter one"));
        return false;
    }
    SaveSettings();
    return true;
}

bool TfrmOptions::RefuseClose(QLineEdit* box) {
    ui->PageControl1->setCurrentIndex(ConnectionPage);
    box->setFocus();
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
