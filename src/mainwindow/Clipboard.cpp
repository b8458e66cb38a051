/*
 * Copies text through Qt's clipboard object, which needs an existing QGuiApplication.
 */
#include "mainwindow/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
