/*
 * Fills the panel with its own colour before the frame is drawn, unless the parent's background is
 * to show through.
 */
#include "platform/Panel.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

QColor TPanel::BtnFace() {
    return QApplication::palette().color(QPalette::Window);
}

void TPanel::paintEvent(QPaintEvent* event) {
    if (!ParentBackground) {
        QPainter painter(this);
        painter.fillRect(rect(), Color);
    }
    QFrame::paintEvent(event);
}
