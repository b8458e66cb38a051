#include "mainwindow/FocusedRead.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A popup holds the keyboard while it is shown, whichever window the platform calls focused.
bool HasFocus(const QWidget* window) {
    if (!window->isVisible())
        return false;
    if (window->windowType() == Qt::Popup && QApplication::activePopupWidget() == window)
        return true;
    return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}

class FocusWait : public QObject {
public:
    FocusWait(QWidget* window, ReadSource source, std::function<void(std::optional<ClipboardReading>)> done,
              int waitMs)
        : QObject(window), m_window(window), m_source(source), m_done(std::move(done)) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { Check(true); });
        QTimer::singleShot(waitMs, this, [this] { Finish(std::nullopt); });
        QTimer::singleShot(0, this, [this] { Check(false); });
    }

private:
    // The offer of the new text comes with the focus: when the focus has just come, it is taken in
    // the next turn of the loop; a window that has it already has had the offer.
    void Check(bool focusJustCame) {
        if (m_focused || !HasFocus(m_window))
            return;
        m_focused = true;
        if (focusJustCame)
            QTimer::singleShot(0, this, &FocusWait::Read);
        else
            Read();
    }

    void Read() {
        Finish(m_source == ReadSource::Selection ? ReadSelectedText()
                                                 : ReadClipboardText(QClipboard::Clipboard));
    }

    void Finish(const std::optional<ClipboardReading>& reading) {
        if (m_finished)
            return;
        m_finished = true;
        disconnect(qApp, nullptr, this, nullptr);
        deleteLater();
        m_done(reading);
    }

    QWidget* m_window;
    ReadSource m_source;
    std::function<void(std::optional<ClipboardReading>)> m_done;
    bool m_focused = false;
    bool m_finished = false;
};

} // namespace

void ReadWhenFocused(QWidget* window, ReadSource source,
                     std::function<void(std::optional<ClipboardReading>)> done, int waitMs) {
    new FocusWait(window, source, std::move(done), waitMs);
}
