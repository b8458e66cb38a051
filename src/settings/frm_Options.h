#pragma once

#include "platform/frm_Root.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class TsmlFormLangRes;
class TsmlMsgLangRes;

namespace Ui {
class TfrmOptions;
}

// The options dialog: automatic paste and copy, and the HTTP proxy. It shows Params when shown
// and writes its controls into the settings file IniFileName, one value at a time, whenever it
// closes; it never changes Params. There is no Cancel: "&OK" and the close box both save, and a
// close is refused while a manual proxy lacks its address or port, or while the save fails.
// Its captions come from section "TfrmOptions" of "English.ini" in the program folder.
class TfrmOptions : public TfrmRoot {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // The main window's Options command: builds the dialog without owner, centred over
    // `mainForm`, shows it modally, runs `afterClose` (the main window reloads its settings
    // there) and frees the dialog. An error raised by building the dialog or by `afterClose`
    // goes to the application's error box; the dialog is freed in every case.
    static void Execute(QWidget* mainForm, const std::function<void()>& afterClose);

    void ShowSettings();
    // Nine writes, each opening and closing the file; a failing one throws
    // AppException("Unable to write to <file>") and leaves the values before it written.
    void SaveSettings();
    void ApplyLangFile();

    // Every close attempt ends here: "&OK" gives 1, the close box 2. A refused close keeps the
    // dialog open with the result reset to 0.
    void done(int result) override;
    // The close box: a close attempt with result 2.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateLanguageComponents();
    void FormCreate();
    void FormShow();
    // True when the dialog may close; it has saved then.
    bool FormClose();
    bool RefuseClose(QLineEdit* box);
    void rbNoProxyClick();
    void btnDefaultClick();
    void cmbLangChange();

    std::unique_ptr<Ui::TfrmOptions> ui;
    TsmlFormLangRes* smlFormLangRes1 = nullptr;
    TsmlMsgLangRes* smlMsgLangRes1 = nullptr;
};

// The dialog while the Options command runs; null otherwise, also when it ends by an error.
extern QPointer<TfrmOptions> frmOptions;
