/*
 * Moves text to and from the clipboard through Qt; the secret flag of a reading keeps a marked
 * password apart from a clipboard without text.
 */
#include "mainwindow/Clipboard.h"

#include "translation/Translation.h"

#include <QGuiApplication>
#include <QMimeData>

namespace {
const QString PasswordHint = QStringLiteral("x-kde-passwordManagerHint");
}

void SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

ClipboardReading ReadClipboardText(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data)
        return {};
    if (data->hasFormat(PasswordHint) && data->data(PasswordHint).trimmed() == "secret")
        return {QString(), true};
    return {data->text(), false};
}

ClipboardReading ReadSelectedText() {
    const ClipboardReading selection = ReadClipboardText(QClipboard::Selection);
    // Trimming only decides here: a selection of blanks gives way to the clipboard, while any
    // other goes back with its blanks intact.
    if (selection.secret || !TrimSourceText(selection.text).isEmpty())
        return selection;
    return ReadClipboardText(QClipboard::Clipboard);
}
