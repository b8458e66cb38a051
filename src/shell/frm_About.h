#pragma once

#include "platform/frm_Root.h"

#include <memory>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfrmAbout> FUi;
};
