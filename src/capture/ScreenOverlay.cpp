/*
 * Shows the frozen picture darkened and lets the user drag a rectangle on it. The mouse handlers
 * keep the two corners in m_from and m_to, which Dragged turns into a rectangle for both the
 * painting and the final cut. The widget does not close itself after chosen or cancelled: the
 * receiver has to.
 */
#include "capture/ScreenOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cstdlib>

ScreenOverlay::ScreenOverlay(QScreen* screen, const QImage& frozen)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint),
      m_frozen(frozen) {
    setObjectName(QStringLiteral("ScreenOverlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    setScreen(screen);
    setGeometry(screen->geometry());
}

// The corners may come in any order: a drag from (30, 25) to (10, 10) gives the same 20 by 15
// rectangle at (10, 10) as the reverse.
QRect ScreenOverlay::Dragged() const {
    return QRect(QPoint(std::min(m_from.x(), m_to.x()), std::min(m_from.y(), m_to.y())),
                 QSize(std::abs(m_to.x() - m_from.x()), std::abs(m_to.y() - m_from.y())));
}

void ScreenOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_frozen);
    painter.fillRect(rect(), QColor(0, 0, 0, 70));
    if (!m_dragging)
        return;
    const QRect area = Dragged();
    // Picture pixels per logical pixel: a picture 3840 wide on a widget 1920 wide gives 2, so a
    // 100 by 50 area is read from 200 by 100 pixels.
    const double scale = double(m_frozen.width()) / width();
    painter.drawImage(
        area, m_frozen,
        QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale));
    painter.setPen(QPen(QColor(40, 120, 255), 1));
    // A one-pixel pen draws the right and bottom lines just past the rectangle's size; one less
    // keeps the frame within the area.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void ScreenOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_from = m_to = event->position().toPoint();
    m_dragging = true;
    update();
}

void ScreenOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_to = event->position().toPoint();
    update();
}

void ScreenOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_to = event->position().toPoint();
    m_dragging = false;
    const double scale = double(m_frozen.width()) / width();
    const QRect area = Dragged();
    // toAlignedRect rounds outwards: at scale 1.5, x 5 and width 3 span 7.5 to 12 and become
    // pixels 7 to 12. The rounding, or a release outside the widget, can pass the picture's edge,
    // where copy would add blank pixels; hence the intersection.
    const QRect pixels =
        QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale)
            .toAlignedRect()
            .intersected(m_frozen.rect());
    // A click, or a drag of one logical pixel in either direction, sends a null image, which
    // AreaPicker takes as cancelled.
    emit chosen(area.width() > 1 && area.height() > 1 ? m_frozen.copy(pixels) : QImage());
}

void ScreenOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        emit cancelled();
    else
        QWidget::keyPressEvent(event);
}
