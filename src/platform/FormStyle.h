#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The look that every window of the program shares: what a base form's description would give
// its derived forms. Apply it before the form's own .ui description, so the form's settings win.

// Tahoma at the given height in pixels (Windows "height -12" is 12 pixels whatever the dpi). Where
// the system has no Tahoma, the clone of Debian's fonts-wine package is registered on first use.
QFont TahomaFont(int pixelHeight, bool bold = false);

// The base form's font (Tahoma, 12 pixels, no style); the colour is the desktop palette's window
// colour and tooltips (hints) are on, which a Qt widget is by default.
void ApplyRootFormStyle(QWidget* form);

// Places the form, frame included, centred over another window (a dialog over the main window).
void CentreOver(QWidget* form, const QWidget* window);

// Places the form centred on its screen's available area. Call once its size is set and before it
// is shown: a moved dialog keeps that place instead of Qt's own choice.
void CentreOnScreen(QWidget* form);

// How well two colours read on each other, by the WCAG formula: 1 (the same) to 21 (black on
// white).
double ContrastRatio(const QColor& a, const QColor& b);

// A text colour that a form describes (maroon, blue), as it reads on `background`: itself where
// the contrast is 4.5 or more, else the same hue made lighter on a dark background (darker on a
// light one) until it is.
QColor ReadableOn(const QColor& described, const QColor& background);

// Gives the widget's text the described colour as it reads on its window's colour; its other
// colours stay the window's. Call again when the window's palette changes (a desktop that turns
// dark).
void SetTextColour(QWidget* widget, const QColor& described);

// Draws the check mark of a radio or check button in the window's highlight colour, which the
// desktop makes plain on its window colour, dark or light; the button's text keeps the window's
// text colour. Call again when the window's palette changes.
void SetCheckMarkColour(QWidget* button);
