/*
 * Edits one key per desktop command and shows beside each what became of the key that is bound
 * now. A row's index in m_rows is also the command's number, used for the stored keys, for
 * presence and for status. Load keeps the stored keys in m_loaded and shows them; Save records the
 * edited ones only if they differ, and nothing is bound from here. The GlobalShortcuts object may
 * be null, in which case the keys can still be edited but no status appears. The GNOME button is
 * separate: it acts at once, on the key in the first box.
 */
#include "options/ShortcutsPage.h"

#include "desktop/GlobalShortcuts.h"
#include "desktop/GnomeCustomShortcut.h"
#include "desktop/ShortcutTexts.h"
#include "langres/CurrentLangFile.h"
#include "langres/SMLFormLangRes.h"
#include "options/TfrShortcuts.h"
#include "ui_ShortcutsPage.h"

#include <QKeySequenceEdit>

ShortcutsPage::ShortcutsPage(GlobalShortcuts* shortcuts, QWidget* parent)
    : OptionsPage(parent), m_shortcuts(shortcuts), m_ui(std::make_unique<Ui::ShortcutsPage>()),
      m_frame(new TfrShortcuts(this)) {
    setObjectName(QStringLiteral("tsShortcuts"));
    // The controls are set up inside the frame, not the page, and the texts and the language
    // component are given the same frame as owner.
    m_ui->setupUi(m_frame);
    // The order must match the DesktopCommand values, because row numbers are cast to commands and
    // back.
    m_rows = {{m_ui->labTranslateSelection, m_ui->edtTranslateSelection, m_ui->labStatusTranslateSelection},
              {m_ui->labTranslateClipboard, m_ui->edtTranslateClipboard, m_ui->labStatusTranslateClipboard},
              {m_ui->labShowWindow, m_ui->edtShowWindow, m_ui->labStatusShowWindow},
              {m_ui->labReadScreen, m_ui->edtReadScreen, m_ui->labStatusReadScreen},
              {m_ui->labSpeakSelection, m_ui->edtSpeakSelection, m_ui->labStatusSpeakSelection}};
    m_texts = new ShortcutTexts(m_frame);
    m_langRes = new TsmlFormLangRes(m_frame);
    m_langRes->setObjectName(QStringLiteral("smlShortcutsLangRes"));
    m_langRes->setLangFileName(CurrentLangFile::Name());
    m_langRes->setIgnoreEmptyString(true);
    m_langRes->setAutoCreateMode(false);
    m_langRes->setAddBracket(false);
    m_langRes->setActive(true);
    for (const Row& row : std::as_const(m_rows))
        // One key, not a sequence of them: a desktop-wide shortcut is a single press.
        connect(row.edit, &QKeySequenceEdit::editingFinished, this, [this, edit = row.edit] {
            // Ctrl+A followed by Ctrl+B is cut to Ctrl+A. This comes before ShowStatus, which
            // compares the box's key with the bound one.
            if (edit->keySequence().count() > 1)
                edit->setKeySequence(QKeySequence(edit->keySequence()[0]));
            ShowStatus();
        });
    connect(m_ui->btnGnomeShortcut, &QPushButton::clicked, this, &ShortcutsPage::AddGnomeShortcut);
    // Keeps the status texts current when the outcome of a binding changes while the page is open.
    if (m_shortcuts)
        connect(m_shortcuts, &GlobalShortcuts::statusChanged, this, &ShortcutsPage::ShowStatus);
    // Shown with the button's first answer; until then it is named, not empty, for a screen reader.
    m_ui->labGnomeResult->hide();
    m_ui->labGnomeResult->setAccessibleName(m_texts->Message(QStringLiteral("strGnomeResult")));
}

// Placed where the Ui class is complete, as deleting it through unique_ptr requires.
ShortcutsPage::~ShortcutsPage() = default;

QString ShortcutsPage::Title() const {
    return m_texts->Message(QStringLiteral("strShortcutsTab"));
}

// Texts that were fetched as messages do not change by themselves, so the result label's name and
// the statuses are fetched again after both components have the new file.
void ShortcutsPage::SetLangFileName(const QString& langFile) {
    m_langRes->setLangFileName(langFile);
    m_texts->SetLangFileName(langFile);
    m_ui->labGnomeResult->setAccessibleName(m_texts->Message(QStringLiteral("strGnomeResult")));
    ShowStatus();
}

// Without a GlobalShortcuts object to ask, the two commands excluded here count as absent and the
// others as present.
bool ShortcutsPage::IsPresent(int command) const {
    if (m_shortcuts)
        return m_shortcuts->IsPresent(DesktopCommand(command));
    return command != int(DesktopCommand::ReadScreen) && command != int(DesktopCommand::SpeakSelection);
}

void ShortcutsPage::Load(const TParams&, const SettingsFile& settings) {
    m_loaded = settings.LoadShortcuts();
    Show(m_loaded);
}

// Rows of absent commands are hidden but still receive their key. Keys are read as PortableText,
// the form Keys writes, so they do not depend on the interface language.
void ShortcutsPage::Show(const ShortcutKeys& keys) {
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool present = IsPresent(i);
        m_rows[i].label->setVisible(present);
        m_rows[i].edit->setVisible(present);
        m_rows[i].status->setVisible(present);
        m_rows[i].edit->setKeySequence(QKeySequence::fromString(keys.Key(i), QKeySequence::PortableText));
    }
    ShowStatus();
}

// A command that is not there keeps its stored key, for when its engine is installed.
ShortcutKeys ShortcutsPage::Keys() const {
    // Starting from the loaded keys is what preserves those of the hidden rows; only present rows
    // overwrite theirs.
    ShortcutKeys keys = m_loaded;
    for (int i = 0; i < m_rows.size(); ++i)
        if (IsPresent(i))
            keys.SetKey(i, m_rows[i].edit->keySequence().toString(QKeySequence::PortableText));
    return keys;
}

void ShortcutsPage::Save(SettingsFile::Options& options) const {
    const ShortcutKeys keys = Keys();
    if (keys != m_loaded)
        options.Shortcuts = keys;
}

// Absent commands get their loaded key instead of the default, so Default changes only rows the
// user can see.
void ShortcutsPage::Reset() {
    ShortcutKeys defaults;
    for (int i = 0; i < m_rows.size(); ++i)
        if (!IsPresent(i))
            defaults.SetKey(i, m_loaded.Key(i));
    Show(defaults);
}

// Compares each row with those above it, so a pair is met once and the lower box is returned for
// focus: equal keys in rows 1 and 3 give row 3. Empty boxes may repeat, and hidden rows are
// skipped since the user could not correct them.
QWidget* ShortcutsPage::Malformed(QString* message) {
    for (int i = 0; i < m_rows.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (IsPresent(i) && IsPresent(j) && !m_rows[i].edit->keySequence().isEmpty() &&
                m_rows[i].edit->keySequence() == m_rows[j].edit->keySequence()) {
                *message = m_texts->Message(QStringLiteral("strShortcutTwice"))
                               .arg(m_rows[i].edit->keySequence().toString(QKeySequence::NativeText));
                return m_rows[i].edit;
            }
    return nullptr;
}

// What became of the keys that are bound now; a key changed on the page is bound at the close.
void ShortcutsPage::ShowStatus() {
    // Offered only where neither a key grab nor the portal is there; a portal may answer late.
    m_ui->btnGnomeShortcut->setVisible(m_shortcuts && !m_shortcuts->HasBackend());
    // A status describes the bound key, so it is shown only while the box still holds that key;
    // after an edit the text is empty until the two match again.
    for (int i = 0; i < m_rows.size(); ++i) {
        QString text;
        if (m_shortcuts &&
            m_rows[i].edit->keySequence().toString(QKeySequence::PortableText) == m_shortcuts->Keys().Key(i))
            text = m_texts->StatusText(m_shortcuts->Status(DesktopCommand(i)));
        m_rows[i].status->setText(text);
        // An empty status label would have nothing to announce, so it takes the name of its row's
        // label.
        m_rows[i].status->setAccessibleName(text.isEmpty() ? m_rows[i].label->text() : text);
    }
}

void ShortcutsPage::AddGnomeShortcut() {
    using Result = GnomeCustomShortcut::Outcome::Result;
    // Row 0 is the TranslateSelection command, whose name is passed along below. The key comes
    // from the box as it stands, even if it has not been saved.
    const QKeySequence key = m_rows[0].edit->keySequence();
    QString text;
    if (key.isEmpty()) {
        text = m_texts->Message(QStringLiteral("strGnomeNoKey"));
    } else {
        const GnomeCustomShortcut::Outcome outcome =
            GnomeCustomShortcut::Add(key, m_texts->CommandName(DesktopCommand::TranslateSelection));
        const QString keyText = key.toString(QKeySequence::NativeText);
        switch (outcome.result) {
        case Result::Added:
        case Result::Updated:
            // The first arg call fills the two lowest place markers with the key and the command;
            // the second fills the next one with outcome.kept. Translated messages must number
            // their markers in that order.
            text = m_texts
                       ->Message(outcome.result == Result::Added ? QStringLiteral("strGnomeAdded")
                                                                 : QStringLiteral("strGnomeUpdated"))
                       .arg(keyText, QString::fromLatin1(GnomeCustomShortcut::Command))
                       .arg(outcome.kept);
            break;
        case Result::NoGnome:
            // When the cause is empty, trimming removes the space that would be left at the end of
            // the message.
            text = m_texts->Message(QStringLiteral("strGnomeMissing")).arg(outcome.cause).trimmed();
            break;
        case Result::Failed:
            text = m_texts->Message(QStringLiteral("strGnomeFailed")).arg(outcome.cause);
            break;
        }
    }
    m_ui->labGnomeResult->setText(text);
    // The label has been hidden since construction and stays visible from the first answer on;
    // later answers replace its text.
    m_ui->labGnomeResult->show();
}
