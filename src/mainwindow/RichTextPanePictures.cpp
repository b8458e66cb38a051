#include "mainwindow/RichTextPane.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

// Pictures pasted into or dropped on a pane that reads them.

namespace {

// The one local file that `source` names, when it is a picture; else empty.
QString pictureFile(const QMimeData* source) {
    if (!source->hasUrls() || source->urls().size() != 1 || !source->urls().constFirst().isLocalFile())
        return {};
    const QString path = source->urls().constFirst().toLocalFile();
    return QFileInfo(path).isFile() && !QImageReader::imageFormat(path).isEmpty() ? path : QString();
}

// A copied picture; a text beside it (a copied web page) goes into the pane as text.
bool holdsPicture(const QMimeData* source) {
    return source->hasImage() && !source->hasText();
}

} // namespace

bool RichTextPane::canInsertFromMimeData(const QMimeData* source) const {
    if (m_acceptPictures && !IsBusy() && (holdsPicture(source) || !pictureFile(source).isEmpty()))
        return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RichTextPane::insertFromMimeData(const QMimeData* source) {
    BeforeEdit();
    if (m_acceptPictures && !IsBusy()) {
        if (holdsPicture(source)) {
            emit pictureReceived(qvariant_cast<QImage>(source->imageData()));
            return;
        }
        if (const QString path = pictureFile(source); !path.isEmpty()) {
            emit pictureFileReceived(path);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}
