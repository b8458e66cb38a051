#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// While it lives, no input reaches the controls of a window but the one left open: clicks,
// keys, the controls' shortcuts, context menus and drops go nowhere, so no command of the window
// can start. Escape anywhere in the window runs the escape action. Painting, moving and resizing
// go on, and so do the shortcuts made for the window itself (see KeyboardCommands).
class InputGuard : public QObject {
    Q_OBJECT
public:
    InputGuard(QWidget* window, QWidget* open, std::function<void()> escape);
    ~InputGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_open;
    std::function<void()> m_escape;
};
