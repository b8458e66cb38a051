#pragma once

#include <QString>

// What the bus asks of the window. Each call returns at once: a translation it starts runs on
// after the call has been answered.
class BusTarget {
public:
    virtual ~BusTarget() = default;

    virtual void Raise() = 0;
    // Puts the text into the source pane and translates it; an empty text means it was taken,
    // any other the reason it was refused.
    virtual QString TakeText(const QString& text) = 0;
    // The same with the desktop's primary selection, or the clipboard when nothing is selected.
    virtual QString TakeSelection() = 0;
};
