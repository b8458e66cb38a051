/*
 * Watches the events of the whole application through a filter on the application object, which
 * sees them before their receivers do. The filter is in place from construction to destruction.
 * isInput picks the event types that count as input, and eventFilter then decides by the receiver,
 * where true swallows the event.
 */
#include "mainwindow/InputGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

InputGuard::InputGuard(QWidget* window, QWidget* open, std::function<void()> escape)
    : m_window(window), m_open(open), m_escape(std::move(escape)) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputGuard::~InputGuard() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // A shortcut goes where its control's input goes; the window's own ones stay, as its frame does.
    if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
        widget = qobject_cast<QWidget*>(shortcut->parent());
        if (widget == m_window)
            return false;
    }
    // Other windows, such as message boxes, keep their input; once the guarded window is
    // destroyed, everything passes.
    if (!widget || !m_window || widget->window() != m_window || !isInput(event->type()))
        return false;
    // Tested before the open control is let through, so that Escape works there too.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_escape();
        return true;
    }
    // Only the open control itself matches, not its child widgets.
    return widget != m_open;
}
