#pragma once

#include <QLabel>

class QTextEdit;

// A short line over the lower right corner of a pane, outside its document: what it says is never
// part of the text that is copied, saved, printed or translated. It goes as soon as the pane's
// text changes, and lets every click through to the pane; a pointer that rests on it shows its
// details.
class PaneNote : public QLabel {
    Q_OBJECT
public:
    explicit PaneNote(QTextEdit* pane);

    // `details` show when the pointer rests on the note; empty: none.
    void Show(const QString& text, const QString& details = QString());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QTextEdit* m_pane;
    QWidget* m_viewport;
};
