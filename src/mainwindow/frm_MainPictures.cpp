#include "mainwindow/frm_Main.h"

#include "mainwindow/PictureCommand.h"
#include "mainwindow/SignalGuard.h"
#include "ui_frm_Main.h"

// Text read from a picture into the source pane, translated at once unless the options say to
// wait.
void TfrmMain::CreatePictureCommand() {
    FPictures = new PictureCommand(*m_ui->E1, m_ui->Bar, this);
    connect(FPictures, &PictureCommand::textRead, this, [this](bool translate) {
        if (translate)
            RunGuarded([this] { DoTranslate(); });
    });
}
