#include "settings/frm_Options.h"

#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/AppException.h"
#include "platform/Application.h"
#include "settings/IniAccess.h"
#include "settings/Params.h"
#include "settings/SettingsStore.h"

// The generated form names its parameter after the form, as the global dialog pointer is named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_frm_Options.h"
#pragma GCC diagnostic pop

#include <QKeyEvent>
#include <QShowEvent>

QPointer<TfrmOptions> frmOptions;

namespace {

const QString General = QStringLiteral("General");
const QString Connection = QStringLiteral("Connection");
const QString LanguageFile = QStringLiteral("English.ini");

constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ConnectionPage = 1;

} // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : TfrmRoot(parent), ui(std::make_unique<Ui::TfrmOptions>()) {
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
        dialog = std::make_unique<TfrmOptions>();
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
    SaveSettings();
    ApplyLangFile();
}

void TfrmOptions::ApplyLangFile() {
    smlFormLangRes1->setLangFileName(LangFile);
    smlMsgLangRes1->setLangFileName(LangFile);
}

void TfrmOptions::SaveSettings() {
    IniPutInteger(IniFileName, General, QStringLiteral("Translator"), 0);
    IniPutBool(IniFileName, General, QStringLiteral("AutoPaste"), ui->chkAutoPaste->isChecked());
    IniPutBool(IniFileName, General, QStringLiteral("AutoCopy"), ui->chkAutoCopy->isChecked());
    IniPutString(IniFileName, General, QStringLiteral("DisplayLanguage"), ui->cmbLang->currentText());
    IniPutBool(IniFileName, Connection, QStringLiteral("NoProxy"), ui->rbNoProxy->isChecked());
    IniPutString(IniFileName, Connection, QStringLiteral("Address"), ui->edtAddress->text());
    IniPutString(IniFileName, Connection, QStringLiteral("Port"), ui->edtPort->text());
    IniPutString(IniFileName, Connection, QStringLiteral("UserName"), ui->edtUserName->text());
    IniPutString(IniFileName, Connection, QStringLiteral("Password"),
                 ProtectPassword(ui->edtPassword->text()));
}

// A text of blanks only counts as filled; the port is not checked for being a number.
bool TfrmOptions::FormClose() {
    if (ui->rbManuallyProxy->isChecked()) {
        if (ui->edtAddress->text().isEmpty())
            return RefuseClose(ui->edtAddress);
        if (ui->edtPort->text().isEmpty())
            return RefuseClose(ui->edtPort);
    }
    SaveSettings();
    return true;
}

bool TfrmOptions::RefuseClose(QLineEdit* box) {
    ui->PageControl1->setCurrentIndex(ConnectionPage);
    box->setFocus();
    return false;
}

// A failed save refuses the close like a missing proxy field, and says why.
void TfrmOptions::done(int result) {
    try {
        if (!FormClose()) {
            setResult(0);
            return;
        }
    } catch (const AppException& error) {
        setResult(0);
        Application::ShowException(error.message());
        return;
    }
    TfrmRoot::done(result);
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
