#include "mainwindow/PaneNote.h"

#include <QEvent>
#include <QHelpEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

PaneNote::PaneNote(QTextEdit* pane) : QLabel(pane), m_pane(pane), m_viewport(pane->viewport()) {
    setObjectName(QStringLiteral("paneNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setMargin(2);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::PlaceholderText);
    hide();
    m_pane->installEventFilter(this);
    m_viewport->installEventFilter(this);
    connect(m_pane->document(), &QTextDocument::contentsChanged, this, &QWidget::hide);
}

void PaneNote::Show(const QString& text, const QString& details) {
    setText(text);
    setToolTip(details);
    setAccessibleDescription(details);
    adjustSize();
    Place();
    show();
    raise();
}

bool PaneNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane && event->type() == QEvent::Resize)
        Place();
    // The note lets the mouse through, so the pane below is asked for the tip. Its viewport is
    // kept from the start: a pane being taken down can no longer give it.
    if (watched == m_viewport && event->type() == QEvent::ToolTip && isVisible() && !toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (geometry().contains(m_viewport->mapTo(m_pane, help->pos()))) {
            QToolTip::showText(help->globalPos(), toolTip(), this);
            return true;
        }
    }
    return QLabel::eventFilter(watched, event);
}

// Inside the frame, clear of the vertical scroll bar.
void PaneNote::Place() {
    const QRect area = m_viewport->geometry();
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}
