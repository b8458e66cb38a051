#pragma once

#include <QColor>
#include <QFrame>

// A panel with its own colour, standing in for the toolkit's panel.
// - Color is the colour the panel paints; by default the button face, which is the window colour
//   of the application palette (QPalette::Window), the colour of every form.
// - ParentBackground true (the default) leaves the parent's background showing through, as a
//   themed panel does; false makes the panel fill itself with Color.
// Both are plain fields read when the panel paints: changing them requests no repaint.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    static QColor BtnFace();

    QColor Color = BtnFace();
    bool ParentBackground = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};
