#pragma once

#include "options/OptionsPage.h"
#include "settings/SpeechSettings.h"

#include <memory>

class ModuleLoader;
class Speaker;
class TdmSpeech;

namespace Ui {
class SpeechPage;
}

// The options dialog's page of Listen: the speaking rate, the English voice (American or British),
// and a Sample button that reads an English and an Arabic paragraph as the controls are set now,
// through the speech module (loaded on the first Sample). Stored in [Speech].
class SpeechPage : public OptionsPage {
    Q_OBJECT
public:
    explicit SpeechPage(QWidget* parent = nullptr);
    ~SpeechPage() override;

    void SetLangFileName(const QString& langFile);
    QString Title() const;

    void Load(const TParams& params, const SettingsFile& settings) override;
    void Save(SettingsFile::Options& options) const override;
    void Reset() override;
    QWidget* Malformed(QString* message) override;

    // The controls as they are set.
    SpeechSettings::Options Chosen() const;

private:
    void Show(const SpeechSettings::Options& options);
    void ApplyTexts();
    void Sample();

    std::unique_ptr<Ui::SpeechPage> m_ui;
    TdmSpeech* m_texts;
    std::unique_ptr<ModuleLoader> m_module;
    Speaker* m_speaker = nullptr;
};
