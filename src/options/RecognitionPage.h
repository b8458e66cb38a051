#pragma once

#include "options/OptionsPage.h"
#include "settings/RecognitionSettings.h"

class RecognitionPageTexts;
class QCheckBox;
class QComboBox;
class QLabel;
class TsmlMsgLangRes;

// The options dialog's page of the text read from pictures and the screen: which models read it
// (Arabic, English, both) and whether it is translated at once or waits for Translate. Built from
// code; its texts come from the language file's section [RecognitionPageTexts], through a
// language component whose owner is a data module of that name.
class RecognitionPage : public OptionsPage {
    Q_OBJECT
public:
    explicit RecognitionPage(QWidget* parent = nullptr);
    ~RecognitionPage() override;

    QString Title() const { return Message(QStringLiteral("strRecognitionTab")); }
    void SetLangFileName(const QString& langFile);

    void Load(const TParams& params, const SettingsFile& settings) override;
    // Written once the user changes a value: until then the defaults hold.
    void Save(SettingsFile::Options& options) const override;
    // Both languages, translated at once.
    void Reset() override;
    // Every choice can be saved.
    QWidget* Malformed(QString*) override { return nullptr; }

private:
    void Show(const RecognitionOptions& options);
    RecognitionOptions Shown() const;
    void Caption();
    QString Message(const QString& name) const;

    QLabel* labRecognitionLanguages;
    QComboBox* cmbRecognitionLanguages;
    QCheckBox* chkTranslateAtOnce;
    RecognitionPageTexts* m_texts;
    TsmlMsgLangRes* m_messages;
    RecognitionOptions m_loaded;
};
