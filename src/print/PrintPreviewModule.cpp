/*
 * Renders a text document into a modal print preview on request.
 */
#include "print/PrintPreviewModule.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

void PrintPreviewModule::Show(QTextDocument& document, QWidget* parent) {
    QPrintPreviewDialog dialog(parent);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&document](QPrinter* printer) { document.print(printer); });
    // Blocks until the dialog closes, so the captured document reference stays valid.
    dialog.exec();
}
