#include "shell/frm_About.h"

#include "core/ProductProfile.h"
#include "langres/FormLanguage.h"
#include "platform/FormStyle.h"
#include "ui_frm_About.h"

#include <QDate>
#include <QKeyEvent>

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmRoot(parent), m_ui(std::make_unique<Ui::TfrmAbout>()) {
    m_ui->setupUi(this);
    // A dialog border: fixed client area, no resize grip, no help button.
    setFixedSize(367, 192);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A .ui font has no pixel height; the labels' heights are given in pixels.
    m_ui->labProduct->setFont(TahomaFont(16, true));
    m_ui->labVer->setFont(TahomaFont(12, true));
    connect(m_ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    // The product's name is the same in every language; the other two lines are messages.
    m_language = std::make_unique<FormLanguage>(
        this,
        QStringList{QStringLiteral("strVersion=Ver %1"),
                    QStringLiteral("strCopyright=") + CopyrightText(QStringLiteral("%1"))},
        QStringList{QStringLiteral("labProduct"), QStringLiteral("labVer"), QStringLiteral("labCopy")});
    ApplyTexts();
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::CopyrightText(const QString& year) {
    return QStringLiteral("Copyright \u00A9 2009-%1 Zarnovel Software").arg(year);
}

// OK is also the box's cancel button: Escape presses it rather than rejecting the box.
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        m_ui->btnOk->click();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

void TfrmAbout::FormCreate() {
    TfrmRoot::FormCreate();
    m_ui->labProduct->setText(QString::fromLatin1(ProductProfile::ProductTitle));
}

void TfrmAbout::ApplyLangFile(const QString& langFile) {
    m_language->Apply(langFile);
    ApplyTexts();
}

// The version's number is the last word of the product's version text.
void TfrmAbout::ApplyTexts() {
    const QString number = QString::fromLatin1(ProductProfile::VersionText).section(QLatin1Char(' '), -1);
    m_ui->labVer->setText(m_language->Text(QStringLiteral("strVersion")).arg(number));
    m_ui->labCopy->setText(
        m_language->Text(QStringLiteral("strCopyright")).arg(QDate::currentDate().toString(u"yyyy")));
}
