/*
 * Carries texts from the bus into the main window. TakeText checks the text, raises the window and
 * starts the translation; its reply is empty on success and otherwise holds the message for the
 * caller. TakeSelection finds the text itself and passes it through the same checks.
 */
#include "mainwindow/WindowBus.h"

#include "mainwindow/frm_Main.h"
#include "translation/Translation.h"

#include <QApplication>
#include <QClipboard>

WindowBus::WindowBus(TfrmMain& window) : m_window(window) {}

void WindowBus::Raise() {
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

QString WindowBus::TakeText(const QString& text) {
    if (text.size() > MaxTextLength)
        return QStringLiteral("The text is too large to translate: at most 64 MiB.");
    if (TrimSourceText(text).isEmpty())
        return QStringLiteral("There is no text to translate.");
    Raise();
    // A modal dialog or box is waiting for the user; the window's panes are not to be touched.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &m_window)
        return QStringLiteral("Zarnovel is showing a dialog: close it and try again.");
    m_window.TranslateHandedText(text);
    return QString();
}

QString WindowBus::TakeSelection() {
    const QClipboard* clipboard = QApplication::clipboard();
    QString text = clipboard->text(QClipboard::Selection);
    // A blank selection counts as none, so the ordinary clipboard is the second source.
    if (TrimSourceText(text).isEmpty())
        text = clipboard->text(QClipboard::Clipboard);
    if (TrimSourceText(text).isEmpty()) {
        // Here the window itself tells the user, so the caller gets the empty reply.
        Raise();
        m_window.ShowNote(QString::fromLatin1(NothingSelectedText));
        return QString();
    }
    return TakeText(text);
}
