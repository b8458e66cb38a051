#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A frozen picture of one screen over the whole of it, on which the user drags a rectangle. The
// picture is in the screen's device pixels, the drag in the widget's logical ones: the chosen area
// is cut from the picture at the screen's scale, so that it is sharp at 200 %.
class ScreenOverlay : public QWidget {
    Q_OBJECT
public:
    ScreenOverlay(QScreen* screen, const QImage& frozen);

signals:
    // The area in the frozen picture; empty when the drag had no size.
    void chosen(const QImage& area);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // From the press to the release, the release's pixel not included.
    QRect Dragged() const;

    QImage m_frozen;
    QPoint m_from;
    QPoint m_to;
    bool m_dragging = false;
};
