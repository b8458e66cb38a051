#pragma once

#include "options/OptionsPage.h"
#include "settings/ShortcutKeys.h"

#include <QList>
#include <QPointer>

#include <memory>

class GlobalShortcuts;
class QKeySequenceEdit;
class QLabel;
class ShortcutTexts;
class TsmlFormLangRes;

namespace Ui {
class ShortcutsPage;
}

// The options dialog's page of the global shortcuts: a key for each command that is there (Read
// text from screen and Speak selection only when their engines are), what became of each key
// that is bound now (working, held by another program, refused by the desktop), and, on a desktop
// that takes no shortcuts from programs, a button that adds GNOME's own custom shortcut for
// Translate selection. Its controls stand on a frame with a language component and section of
// its own ("TfrShortcuts"); its messages come from section "ShortcutTexts".
class ShortcutsPage : public OptionsPage {
    Q_OBJECT
public:
    // `shortcuts` may be null: then every command but the two engines' is offered and no state told.
    explicit ShortcutsPage(GlobalShortcuts* shortcuts, QWidget* parent = nullptr);
    ~ShortcutsPage() override;

    QString Title() const;
    void SetLangFileName(const QString& langFile);

    void Load(const TParams& params, const SettingsFile& settings) override;
    void Save(SettingsFile::Options& options) const override;
    void Reset() override;
    QWidget* Malformed(QString* message) override;

private:
    struct Row {
        QLabel* label;
        QKeySequenceEdit* edit;
        QLabel* status;
    };

    void Show(const ShortcutKeys& keys);
    ShortcutKeys Keys() const;
    bool IsPresent(int command) const;
    void ShowStatus();
    void AddGnomeShortcut();

    QPointer<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<Ui::ShortcutsPage> m_ui;
    QWidget* m_frame;
    QList<Row> m_rows;
    ShortcutTexts* m_texts;
    TsmlFormLangRes* m_langRes;
    ShortcutKeys m_loaded;
};
