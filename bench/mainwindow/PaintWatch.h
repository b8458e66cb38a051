#pragma once

// What the popup benchmarks share: when a popup has painted, the median of the presses, and a
// pause between two presses in which the last one's events run out.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

// Tells when the watched widget has painted with what `ready` looks for shown.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* painted, std::function<bool()> ready) : m_ready(std::move(ready)) {
        painted->installEventFilter(this);
    }

    bool Painted() const { return m_paintDue; }

    // After the paint event has run, its pixels are on their way to the server.
    bool Wait(int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_paintDue && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_paintDue;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_ready())
            m_paintDue = true;
        return false;
    }

private:
    std::function<bool()> m_ready;
    bool m_paintDue = false;
};

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

inline void Settle() {
    QDeadlineTimer deadline(50);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
