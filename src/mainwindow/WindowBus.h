#pragma once

#include "bus/BusTarget.h"

class TfrmMain;

// The main window as the bus sees it: texts handed over from other programs, and the raise.
class WindowBus : public BusTarget {
public:
    // The largest text taken, as for a file opened into a pane.
    static constexpr qsizetype MaxTextLength = qsizetype(64) * 1024 * 1024;
    static constexpr char NothingSelectedText[] =
        "Nothing to translate: select or copy a text in another program first.";

    explicit WindowBus(TfrmMain& window);

    void Raise() override;
    QString TakeText(const QString& text) override;
    QString TakeSelection() override;

private:
    TfrmMain& m_window;
};
