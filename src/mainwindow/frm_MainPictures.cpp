#include "mainwindow/frm_Main.h"

#include "mainwindow/PictureCommand.h"
#include "mainwindow/SignalGuard.h"
#include "ui_frm_Main.h"

#include <QPushButton>

// Text read from a picture into the source pane, translated at once unless the options say to
// wait.
// "Read text from screen" sits in the bottom row, before Translate, which it is followed by in
// the focus order.
void TfrmMain::CreatePictureCommand() {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("btnReadScreen"));
    button->setGeometry(235, 489, 130, 25);
    FPictures = new PictureCommand(*m_ui->E1, m_ui->Bar, this, {button});
    button->setText(FPictures->ReadScreenCaption());
    connect(button, &QPushButton::clicked, FPictures, &PictureCommand::ReadScreen);
    FLayout.Add(button, MainWindowLayout::Across::Right, MainWindowLayout::Down::Bottom);
    QWidget::setTabOrder(m_ui->btnHelp, button);
    QWidget::setTabOrder(button, m_ui->btnTranslate);
    connect(FPictures, &PictureCommand::textRead, this, [this](bool translate) {
        if (translate)
            RunGuarded([this] { DoTranslate(); });
    });
}
