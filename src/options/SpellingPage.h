#pragma once

#include "langres/LangTexts.h"
#include "options/OptionsPage.h"
#include "platform/DataModule.h"
#include "settings/WritingSettings.h"

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;

// The texts of the Spelling page, in the language file's section of this class.
class TdmSpellingPage : public DataModule {
    Q_OBJECT
public:
    explicit TdmSpellingPage(QObject* parent);
    QString Text(const QString& name) const { return m_texts.Text(name); }
    void SetLangFileName(const QString& langFile) { m_texts.SetLangFile(langFile); }

private:
    LangTexts m_texts;
};

// The options dialog's page of the writing aids: spelling in the source pane on or off, American
// or British English, and the Latin letters under the result. It says which dictionary is missing
// and the Debian package that brings it; it only looks at the dictionary folders.
class SpellingPage : public OptionsPage {
    Q_OBJECT
public:
    explicit SpellingPage(QWidget* parent = nullptr);

    QString Title() const;
    // Its captions from another language file, while the dialog is open.
    void SetLangFileName(const QString& langFile);
    // The controls that take their captions from the page's own section.
    static QStringList ControlNames();
    void Load(const TParams& params, const SettingsFile& settings) override;
    void Save(SettingsFile::Options& options) const override;
    // Spelling on in American English, no Latin letters.
    void Reset() override;
    QWidget* Malformed(QString*) override { return nullptr; }

private:
    void ApplyTexts();
    void Show(const WritingSettings::Options& options);
    void ShowMissing();

    TdmSpellingPage* m_texts;
    QCheckBox* chkSpelling;
    QRadioButton* rbAmerican;
    QRadioButton* rbBritish;
    QLabel* labSpellingMissing;
    QCheckBox* chkLatinLetters;
};
