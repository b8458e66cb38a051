#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QAbstractButton;
class QWidget;

// The shortcuts of a window. A shortcut made for a control is that control's command: it works
// wherever the focus is in the window (a pane included), goes where the control's input goes
// (InputGuard holds it back with the control's clicks), and the control's hint names it. One
// made for the window itself is a command of the whole window, like its frame's.
class KeyboardCommands : public QObject {
    Q_OBJECT
public:
    explicit KeyboardCommands(QWidget* window);

    // The keys press `button` as a click does.
    void AddClick(QAbstractButton* button, const QList<QKeySequence>& keys);
    void Add(QWidget* owner, const QList<QKeySequence>& keys, std::function<void()> action);

    // The hint that `control` shows: its own hint, or else its caption without the mnemonic
    // marker, followed by its first key in brackets ("Open (Ctrl+O)"), which a disabled control
    // leaves out. The control's hint itself
    // stays as the form and language files give it.
    QString ShownHint(const QWidget* control) const;
    // After the hints and captions changed (another language): what a screen reader reads.
    void DescribeControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QHash<const QWidget*, QKeySequence> m_hinted;
};
