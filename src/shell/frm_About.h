#pragma once

#include "platform/frm_Root.h"

#include <memory>

class FormLanguage;
namespace Ui {
class TfrmAbout;
}

// The About box: product title, version and the maker's copyright notice with this year.
// Created without owner, shown modally and freed when it closes.
class TfrmAbout : public TfrmRoot {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    // The copyright line for a year: a format with exactly one placeholder.
    static QString CopyrightText(const QString& year);

    // Its texts from the language file `langFile`, also while it is shown.
    void ApplyLangFile(const QString& langFile);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void ApplyTexts();

    std::unique_ptr<Ui::TfrmAbout> m_ui;
    std::unique_ptr<FormLanguage> m_language;
};
