#include "shell/frm_About.h"

#include "core/ProductProfile.h"
#include "platform/FormStyle.h"
#include "ui_frm_About.h"

#include <QDate>
#include <QKeyEvent>

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmRoot(parent), FUi(std::make_unique<Ui::TfrmAbout>()) {
    FUi->setupUi(this);
    // A dialog border: fixed client area, no resize grip, no help button.
    setFixedSize(367, 192);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A .ui font has no pixel height; the labels' heights are given in pixels.
    FUi->labProduct->setFont(TahomaFont(16, true));
    FUi->labVer->setFont(TahomaFont(12, true));
    connect(FUi->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::CopyrightText(const QString& year) {
    return QStringLiteral("Copyright \u00A9 2009-%1 Zarnovel Software").arg(year);
}

// OK is also the box's cancel button: Escape presses it rather than rejecting the box.
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        FUi->btnOk->click();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

void TfrmAbout::FormCreate() {
    TfrmRoot::FormCreate();
    FUi->labProduct->setText(QString::fromLatin1(ProductProfile::ProductTitle));
    FUi->labVer->setText(QString::fromLatin1(ProductProfile::VersionText));
    FUi->labCopy->setText(CopyrightText(QDate::currentDate().toString(u"yyyy")));
}
