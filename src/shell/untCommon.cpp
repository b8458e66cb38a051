/*
 * Shows a message in a modal box over the active window and turns the button that closed it into a
 * result code for the caller.
 */
#include "shell/untCommon.h"

#include "platform/Application.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::Icon IconOfKind(int kind) {
    switch (kind) {
    case MsgWarning:
        return QMessageBox::Warning;
    case MsgError:
        return QMessageBox::Critical;
    case MsgInformation:
        return QMessageBox::Information;
    case MsgQuestion:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int ShowMsg(const QString& msg, int kind) {
    QMessageBox box(IconOfKind(kind), Application::Title(), msg, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The message is shown as it stands, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    if (kind == MsgQuestion)
        box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    else
        box.setEscapeButton(ok);
    box.exec();
    // Escape and the close box count as a click on the escape button set above, so a question ends
    // as Cancel unless OK itself was chosen; the other kinds give MsgResultOk.
    if (kind == MsgQuestion && box.clickedButton() != ok)
        return MsgResultCancel;
    return MsgResultOk;
}
