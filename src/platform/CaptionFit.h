#pragma once

#include <QStringList>

class QWidget;

// Whether every caption of a form's fixed-geometry controls (labels, buttons, check and radio
// boxes, group titles) fits its control, at the form's font and the screen's scale. A caption
// of another language may be longer than the one the form was described for.
namespace CaptionFit {

// One line per caption that does not fit: "name: needs N pixels, has M"; a label's line that is
// too tall for it, too.
QStringList Cut(const QWidget* form);

// Widens each control whose caption does not fit towards the end its text runs to, as far as
// its container leaves room; a window whose controls still do not fit grows by what they lack,
// with the containers between them, so that nothing is cut.
void Grow(QWidget* form);
// One round of Grow; true when a window or container had to grow.
bool GrowOnce(QWidget* form);

} // namespace CaptionFit
