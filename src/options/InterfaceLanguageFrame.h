#pragma once

#include "platform/Frame.h"
#include "platform/InterfaceLanguage.h"

class QComboBox;
class QLabel;
class TsmlFormLangRes;

// The digits row of the interface-language group: how numbers are shown, by default as the
// chosen language writes them. A frame, so its texts have a section of their own in the
// language files ("TfraInterfaceLanguage").
class TfraInterfaceLanguage : public Frame {
    Q_OBJECT
public:
    explicit TfraInterfaceLanguage(QWidget* parent);

    QComboBox* Digits() const { return cmbDigits; }
    InterfaceLanguage::Digits Chosen() const;
    void Show(InterfaceLanguage::Digits digits);
    // Its texts from the language file of that name (see TsmlLangRes::setLangFileName).
    void SetLangFileName(const QString& langFile);

private:
    QLabel* labDigits;
    QComboBox* cmbDigits;
    TsmlFormLangRes* smlFormLangRes = nullptr;
};
