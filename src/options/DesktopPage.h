#pragma once

#include "options/OptionsPage.h"

#include <memory>

class DesktopTexts;
class TsmlMsgLangRes;

namespace Ui {
class DesktopPage;
}

// The options dialog's page of the desktop: keeping the program in the tray when the window is
// closed and starting it with the desktop session in the tray (offered only where the desktop
// shows a tray), the selection shown in the window instead of the popup, and whether the texts
// that other programs have translated through the bus are kept in the history. Its texts come
// from the language file's section of its own, DesktopTexts.
class DesktopPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DesktopPage(bool trayShown, QWidget* parent = nullptr);
    ~DesktopPage() override;

    void CreateLanguageComponents(const QString& langFile);
    void SetLangFileName(const QString& langFile);
    // The page's tab text in the language file's words.
    QString Title() const;
    // The page and its controls, which its own texts caption: the dialog's component leaves them.
    QStringList OwnControls() const;

    void Load(const TParams& params, const SettingsFile& settings) override;
    void Save(SettingsFile::Options& options) const override;
    void Reset() override;
    QWidget* Malformed(QString*) override { return nullptr; }

private:
    void Show(const SettingsFile::DesktopOptions& options);
    void Caption();
    QString Message(const QString& name) const;

    std::unique_ptr<Ui::DesktopPage> m_ui;
    SettingsFile::DesktopOptions m_loaded;
    DesktopTexts* m_texts = nullptr;
    TsmlMsgLangRes* m_messages = nullptr;
};
