#include "mainwindow/frm_Main.h"

#include "mainwindow/Clipboard.h"
#include "mainwindow/ModuleCommand.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SpeechCommands.h"
#include "print/PrintPreview.h"
#include "settings/Params.h"
#include "ui_frm_Main.h"

#include <QFileDialog>

// The pane commands of the main window: the small buttons beside the panes, the open dialog and
// the automatic paste on activation.

// Made on first use, which keeps a file dialog's cost out of start-up, and then kept for the whole
// run, so that it opens in the folder the user last chose.
QFileDialog& TfrmMain::OpenDialog() {
    if (dgOpen)
        return *dgOpen;
    dgOpen = new QFileDialog(this, Text(QStringLiteral("strOpenTitle")), QString(),
                             Text(QStringLiteral("strTextFiles")));
    dgOpen->setNameFilters({Text(QStringLiteral("strTextFiles")), FPictures->PictureFilter()});
    dgOpen->setObjectName(QStringLiteral("dgOpen"));
    dgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is accepted; loading it then does nothing.
    dgOpen->setFileMode(QFileDialog::AnyFile);
    dgOpen->setDefaultSuffix(QStringLiteral("txt"));
    return *dgOpen;
}

QString TfrmMain::RunOpenDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Paired buttons carry the pane they act on in their Tag: 0 the source pane, 1 the result pane.
RichTextPane* TfrmMain::PaneOf(const QObject* control) const {
    const QVariant tag = control ? control->property("Tag") : QVariant();
    if (!tag.isValid())
        return nullptr;
    switch (tag.toInt()) {
    case 0:
        return m_ui->E1;
    case 1:
        return m_ui->e2;
    default:
        return nullptr;
    }
}

// A copied text is pasted once, on the first activation after the copy: later returns to the
// window (from another program, a message box, the About box) leave what the user typed since.
// Both the program's and the window's activation arrive here, so one switch back runs it twice.
// A result that the automatic copy has just put on the clipboard is not pasted back into the
// source pane.
void TfrmMain::FormActivate() {
    if (!FPasteDue)
        return;
    FPasteDue = false;
    if (!Params.AutoPaste || FClipboardText.isEmpty() || FClipboardText == FTargetText)
        return;
    m_ui->E1->SetBodyText(FClipboardText);
    FSourceText = FClipboardText;
}

void TfrmMain::btnOpenClick() {
    const QString fileName = FOpenDialog(OpenDialog());
    if (fileName.isEmpty())
        return;
    if (PictureCommand::IsPicture(fileName))
        FPictures->ReadFile(fileName);
    else
        m_ui->E1->LoadFromFile(fileName);
}

void TfrmMain::btnClearClick() {
    if (RichTextPane* pane = PaneOf(sender()))
        pane->SetBodyText(QString());
}

void TfrmMain::btnSaveClick() {
    RichTextPane* pane = PaneOf(sender());
    if (!pane || pane->GetBodyText().isEmpty())
        return;
    QString fileName;
    pane->SaveAsDialog(QString(), fileName);
}

void TfrmMain::btnCopyClick() {
    if (const RichTextPane* pane = PaneOf(sender()))
        FClipboardText = pane->GetBodyText();
    SetClipboardText(FClipboardText);
    FPasteDue = true;
}

// The program's own last copied text is pasted; the system clipboard is never read.
void TfrmMain::btnPasteClick() {
    const RichTextPane* pane = PaneOf(sender());
    if (pane == m_ui->E1) {
        m_ui->E1->SetBodyText(FClipboardText);
        FSourceText = FClipboardText;
        FPasteDue = false;
    } else if (pane == m_ui->e2 && !FClipboardText.isEmpty()) {
        m_ui->e2->SetBodyText(FClipboardText);
        FTargetText = FClipboardText;
    }
}

// Both texts are read before either pane changes; each goes into the other pane as plain text,
// so that line breaks, blanks and characters such as < and & stay exactly as they were. While a
// pane loads a file it has no text to give, so nothing is swapped.
void TfrmMain::btnSwapClick() {
    if (m_ui->E1->IsBusy() || m_ui->e2->IsBusy())
        return;
    const QString sourceText = m_ui->E1->GetBodyText();
    const QString resultText = m_ui->e2->GetBodyText();
    m_ui->e2->SetBodyText(sourceText);
    m_ui->E1->SetBodyText(resultText);
}

// The print preview is a module: the window does not link Qt's print support, and loads it on
// the first Print.
void TfrmMain::CreatePrintCommand() {
    FSpeechCommands = new SpeechCommands(
        this,
        {{m_ui->E1, m_ui->btnListen, m_ui->btnSaveSound}, {m_ui->e2, m_ui->btnListen2, m_ui->btnSaveSound2}},
        m_ui->Bar, IniFileName);
    const ModuleDescription print{
        QStringLiteral("print"),
        QStringLiteral("zarnovel"),
        {{QStringLiteral("libQt6PrintSupport.so.6"), QStringLiteral("libqt6printsupport6")}}};
    FPrintCommand = new ModuleCommand(print, QStringLiteral("strPrintPreview"),
                                      QStringLiteral("The print preview"), {m_ui->btnPrint}, m_ui->Bar, this);
}

void TfrmMain::btnPrintClick() {
    if (PrintPreview* preview = FPrintCommand->Load<PrintPreview>())
        m_ui->e2->PrintPreview(*preview);
}
