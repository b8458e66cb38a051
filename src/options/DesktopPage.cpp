/*
 * Fills the page's check boxes from the stored desktop options and hands them back only when they
 * differ from what was loaded. Load keeps a copy in m_loaded, which Save compares with the boxes.
 * The captions and the tab's title go through Message, which reads the language component once
 * CreateLanguageComponents has made it and the English list before that. SetLangFileName captions
 * the boxes again after a change of language.
 */
#include "options/DesktopPage.h"

#include "langres/SMLMsgLangRes.h"
#include "options/DesktopTexts.h"
#include "ui_DesktopPage.h"

DesktopPage::DesktopPage(bool trayShown, QWidget* parent)
    : OptionsPage(parent), m_ui(std::make_unique<Ui::DesktopPage>()) {
    m_ui->setupUi(this);
    // Nothing is hidden out of reach: without a tray the window's close ends the program.
    m_ui->chkKeepInTray->setVisible(trayShown);
    m_ui->chkStartInTray->setVisible(trayShown);
}

DesktopPage::~DesktopPage() = default;

namespace {
// Each control's caption under its name, and the tab's text; the language file may give others.
const QStringList MessageTexts{
    QStringLiteral("strTitle=Desktop"),
    QStringLiteral("chkKeepInTray_Caption=Keep running in the tray when the window is closed."),
    QStringLiteral("chkStartInTray_Caption=Start with the desktop session, in the tray."),
    QStringLiteral(
        "chkSelectionToWindow_Caption=Show a translated selection in the window, not at the pointer."),
    QStringLiteral("chkKeepHandedTexts_Caption=Keep texts that other programs translate in the history."),
};
} // namespace

void DesktopPage::CreateLanguageComponents(const QString& langFile) {
    m_texts = new DesktopTexts(this);
    m_texts->setObjectName(QStringLiteral("dmDesktopTexts"));
    m_messages = new TsmlMsgLangRes(m_texts);
    m_messages->setObjectName(QStringLiteral("smlDesktopMessages"));
    m_messages->setLangFileName(langFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(MessageTexts);
    m_messages->setActive(true);
    Caption();
}

void DesktopPage::SetLangFileName(const QString& langFile) {
    if (m_messages)
        m_messages->setLangFileName(langFile);
    Caption();
}

// A box's object name is its key: chkKeepInTray takes the line chkKeepInTray_Caption. A box whose
// line is absent ends up with an empty caption.
void DesktopPage::Caption() {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setText(Message(box->objectName() + QStringLiteral("_Caption")));
}

QString DesktopPage::Message(const QString& name) const {
    // The equals sign is part of the prefix, so that a name cannot match a longer one that starts
    // with it: strTitle gives "Desktop" from the English list.
    const QString prefix = name + QLatin1Char('=');
    const QStringList lines = m_messages ? m_messages->MsgList().lines() : MessageTexts;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

QString DesktopPage::Title() const {
    return Message(QStringLiteral("strTitle"));
}

void DesktopPage::Load(const TParams&, const SettingsFile& settings) {
    m_loaded = settings.LoadDesktop();
    Show(m_loaded);
}

// Written once the user changes it: until then the defaults hold.
void DesktopPage::Save(SettingsFile::Options& options) const {
    // Filled by position, so the order has to follow the struct's members. A box hidden for want
    // of a tray still holds its loaded state, so saving does not clear it.
    const SettingsFile::DesktopOptions shown{
        m_ui->chkKeepInTray->isChecked(), m_ui->chkStartInTray->isChecked(),
        m_ui->chkSelectionToWindow->isChecked(), m_ui->chkKeepHandedTexts->isChecked()};
    if (shown != m_loaded)
        options.Desktop = shown;
}

QStringList DesktopPage::OwnControls() const {
    QStringList names{objectName()};
    for (const QCheckBox* box : findChildren<QCheckBox*>())
        names << box->objectName();
    return names;
}

// m_loaded stays as it was, so a Save after this writes the defaults if they differ from the
// loaded options.
void DesktopPage::Reset() {
    Show(SettingsFile::DesktopOptions());
}

void DesktopPage::Show(const SettingsFile::DesktopOptions& options) {
    m_ui->chkKeepInTray->setChecked(options.KeepInTray);
    m_ui->chkStartInTray->setChecked(options.StartInTray);
    m_ui->chkSelectionToWindow->setChecked(options.SelectionToWindow);
    m_ui->chkKeepHandedTexts->setChecked(options.KeepHandedTexts);
}
