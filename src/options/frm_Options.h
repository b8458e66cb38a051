#pragma once

#include "platform/frm_Root.h"
#include "settings/SettingsFile.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class AppException;
class DesktopPage;
class DictionaryPage;
class GlobalShortcuts;
class RecognitionPage;
class OptionsPage;
class ServicesPage;
class QLineEdit;
class ShortcutsPage;
class SpeechPage;
class SpellingPage;
class TsmlFormLangRes;
class TsmlMsgLangRes;
class TfraInterfaceLanguage;

namespace Ui {
class TfrmOptions;
}

// The options dialog: automatic paste and copy, the HTTP proxy, the translation services, the
// offline dictionary, the desktop and the history. It shows Params when shown and writes its controls into
// its settings file, all in one write, whenever it closes (the history's section in a second one, when it
// changed); it never changes Params. There is no Cancel: "&OK" and the close box both save, and a close is
// refused while a manual proxy lacks its address or port, or while the password is too long to store. A
// failed save is told to the user and refuses that close; the next close leaves unsaved. A password box left
// as shown keeps the stored password as it is, also one that cannot be read. Its captions come from section
// "TfrmOptions" of the interface language's file (English.ini until one is chosen); the General page chooses
// it, and the choice takes effect in every open window at once.
class TfrmOptions : public TfrmRoot {
    Q_OBJECT
public:
    // `langFile` is what ApplyLangFile hands to the language components; the Options command
    // passes none, which points them at the program's folder.
    // `shortcuts`, when given, are the session's global shortcuts, whose state the Shortcuts page shows.
    explicit TfrmOptions(const QString& settingsFile, const QString& langFile = QString(),
                         QWidget* parent = nullptr, GlobalShortcuts* shortcuts = nullptr);
    ~TfrmOptions() override;

    // The main window's Options command: builds the dialog without owner, centred over
    // `mainForm`, shows it modally, runs `afterClose` (the main window reloads its settings
    // there) and frees the dialog. The dialog works on the settings file IniFileName. An error raised by
    // building the dialog or by `afterClose` goes to the application's error box; the dialog is freed in
    // every case.
    static void Execute(QWidget* mainForm, const std::function<void()>& afterClose,
                        GlobalShortcuts* shortcuts = nullptr);

    void ShowSettings();
    // Its values in one write, then the history's three in another when they changed; a failure
    // throws AppException and leaves the values of that write as they were.
    void SaveSettings();
    // Points the language components at the chosen interface language's file (the one given
    // to the constructor, when one was).
    void ApplyLangFile();
    // Every text of the dialog from the language file `langFile`, also while it is shown.
    void ApplyLangFile(const QString& langFile);

    // Every close attempt ends here: "&OK" gives 1, the close box 2. A refused close keeps the
    // dialog open with the result reset to 0.
    void done(int result) override;
    // The close box: a close attempt with result 2.
    void reject() override;

protected:
    void ApplyLanguage() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateLanguageComponents();
    QString Text(const QString& name) const;
    void ShowPasswordState();
    void FormCreate();
    void FormShow();
    // True when the dialog may close; it has saved then.
    bool FormClose();
    // After the connection page and the pages added before it, before the history.
    void AddPage(OptionsPage* page, const QString& title);
    void FitTabs();
    bool RefuseClose(QLineEdit* box);
    bool RefusePageClose(QWidget* page, QWidget* control, const QString& message);
    void ShowSaveFailure(const AppException& error);
    void rbNoProxyClick();
    void btnDefaultClick();
    void cmbLangChange();
    void FillLanguages();
    void ShowLanguage();
    void CaptionDesktopPage();

    SettingsFile m_settings;
    QString m_langFile;
    QString m_shownPassword;
    bool m_saveFailed = false;
    std::unique_ptr<Ui::TfrmOptions> m_ui;
    // The pages built from code, in their tabs' order.
    QList<OptionsPage*> m_pages;
    DictionaryPage* m_dictionary = nullptr;
    ServicesPage* m_services = nullptr;
    ShortcutsPage* m_shortcuts = nullptr;
    RecognitionPage* m_recognition = nullptr;
    SpeechPage* m_speech = nullptr;
    TfraInterfaceLanguage* fraInterfaceLanguage = nullptr;
    DesktopPage* m_desktop = nullptr;
    SpellingPage* m_spelling = nullptr;
    TsmlFormLangRes* smlFormLangRes1 = nullptr;
    TsmlMsgLangRes* smlMsgLangRes1 = nullptr;
    TsmlMsgLangRes* smlOptionsMessages = nullptr;
};

// The dialog while the Options command runs; null otherwise, also when it ends by an error.
extern QPointer<TfrmOptions> frmOptions;
