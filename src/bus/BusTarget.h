#pragma once

#include <QString>

#include <functional>

// What TranslateText hands back: the translation and the service that gave it, or why there is none.
struct CallerAnswer {
    bool failed = false;
    QString translation;
    QString service;
    QString error; // the fixed text and, on the next line, its cause
};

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
    // Read text from screen: the user picks an area of the screen, whose text goes into the source
    // pane; what stands in the way is told in the window.
    virtual void ReadScreen() = 0;
    // Translates `text` for the caller, showing and changing nothing; `answer` gets the outcome
    // later, from the event loop, or at once for a text that is refused.
    virtual void TranslateForCaller(const QString& text, std::function<void(const CallerAnswer&)> answer) = 0;
};
