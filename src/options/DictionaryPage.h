#pragma once

#include "dictionary/Dictionary.h"
#include "options/OptionsPage.h"

#include <memory>

struct DictionaryCheck;
class TsmlMsgLangRes;

namespace Ui {
class DictionaryPage;
}

// The options dialog's page of the offline dictionary: whether the window looks short texts up,
// the servers in the order they are tried, the database for each direction, and a Test button
// that asks the first server, off the GUI thread, and says what it answered. Its controls are
// named for the language file like the dialog's others; its messages come from the dialog's
// section too, through a language component of its own that the dialog owns.
class DictionaryPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DictionaryPage(QWidget* parent = nullptr);
    // Cancels a test that still runs and waits for it, which a cancel ends at once.
    ~DictionaryPage() override;

    // After the dialog's own components: its component must not be the dialog's first.
    void CreateLanguageComponent(QWidget* form, const QString& langFile);
    void SetLangFileName(const QString& langFile);

    void Load(const TParams& params, const SettingsFile& settings) override;
    void Save(SettingsFile::Options& options) const override;
    // The Default button: the dictionary on, at dict://localhost:2628, with the FreeDict databases.
    void Reset() override;
    // The first control whose text no setting can hold, or null; `message` then says why.
    QWidget* Malformed(QString* message) override;

    // A server that keeps silent this long is told as not answering.
    static constexpr int TestWaitMs = 5000;

private:
    struct TestRun;

    void Show(const DictionaryConfig& config);
    // The boxes as typed: the servers one a line, blank lines left out.
    DictionaryConfig Config() const;
    void Test();
    void ShowTestOutcome(const DictionaryCheck& check);
    QString Message(const QString& name) const;

    std::unique_ptr<Ui::DictionaryPage> m_ui;
    TsmlMsgLangRes* m_messages = nullptr;
    std::unique_ptr<TestRun> m_test;
};
