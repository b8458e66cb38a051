/*
 * Builds a label and a combo box in code and converts between the box's row number and the Digits
 * enum by a plain cast, so the entry list must keep the enum's order. The texts set here are
 * English; a language component, made at the first SetLangFileName, works on captions and list
 * items.
 */
#include "options/InterfaceLanguageFrame.h"

#include "langres/SMLFormLangRes.h"

#include <QComboBox>
#include <QLabel>

namespace {
// The entries in the order of InterfaceLanguage::Digits.
const QStringList DigitsEntries{QStringLiteral("As the language writes them"),
                                QStringLiteral("Western (0123)"),
                                QStringLiteral("Arabic-Indic (\u0660\u0661\u0662\u0663)")};
} // namespace

// Placed like the language row above it, in the group's coordinates; both lists wide enough for
// the longest entry of either language.
TfraInterfaceLanguage::TfraInterfaceLanguage(QWidget* parent)
    : Frame(parent), labDigits(new QLabel(this)), cmbDigits(new QComboBox(this)) {
    setObjectName(QStringLiteral("fraInterfaceLanguage"));
    setGeometry(0, 48, 480, 30);
    labDigits->setObjectName(QStringLiteral("labDigits"));
    labDigits->setGeometry(12, 7, 187, 14);
    labDigits->setText(QStringLiteral("Digits :"));
    labDigits->setBuddy(cmbDigits);
    cmbDigits->setObjectName(QStringLiteral("cmbDigits"));
    cmbDigits->setGeometry(253, 3, 209, 22);
    cmbDigits->addItems(DigitsEntries);
}

InterfaceLanguage::Digits TfraInterfaceLanguage::Chosen() const {
    // An empty selection has index -1, which no enum value stands for; it is raised to 0, the
    // first entry.
    return static_cast<InterfaceLanguage::Digits>(std::max(0, cmbDigits->currentIndex()));
}

void TfraInterfaceLanguage::Show(InterfaceLanguage::Digits digits) {
    cmbDigits->setCurrentIndex(static_cast<int>(digits));
}

// The first call creates the component and sets it up, with its file name, before it is activated;
// later calls find it there and only change the file.
void TfraInterfaceLanguage::SetLangFileName(const QString& langFile) {
    if (!smlFormLangRes) {
        smlFormLangRes = new TsmlFormLangRes(this);
        smlFormLangRes->setObjectName(QStringLiteral("smlFormLangRes1"));
        smlFormLangRes->setIgnoreEmptyString(true);
        smlFormLangRes->setAutoCreateMode(false);
        smlFormLangRes->setStringProperties({QStringLiteral("Caption")});
        smlFormLangRes->setStringsProperties({QStringLiteral("Items")});
        smlFormLangRes->setLangFileName(langFile);
        smlFormLangRes->setActive(true);
        return;
    }
    smlFormLangRes->setLangFileName(langFile);
}
