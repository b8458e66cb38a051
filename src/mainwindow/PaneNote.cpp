/*
 * Keeps a label in the corner of a text pane, placed again at each resize of the pane and hidden
 * by the first change of its document until the next Show.
 */
#include "mainwindow/PaneNote.h"

#include <QEvent>
#include <QTextDocument>
#include <QTextEdit>

PaneNote::PaneNote(QTextEdit* pane) : QLabel(pane), m_pane(pane) {
    setObjectName(QStringLiteral("paneNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setMargin(2);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::PlaceholderText);
    hide();
    m_pane->installEventFilter(this);
    connect(m_pane->document(), &QTextDocument::contentsChanged, this, &QWidget::hide);
}

void PaneNote::Show(const QString& text) {
    setText(text);
    // Sized before it is placed, as Place counts back from the corner by the label's width and
    // height.
    adjustSize();
    Place();
    show();
    raise();
}

bool PaneNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane && event->type() == QEvent::Resize)
        Place();
    return QLabel::eventFilter(watched, event);
}

// Inside the frame, clear of the vertical scroll bar.
void PaneNote::Place() {
    // The viewport's geometry is in the pane's coordinates, as is the position of this child
    // label.
    const QRect area = m_pane->viewport()->geometry();
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}
