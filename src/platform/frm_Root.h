#pragma once

#include <QDialog>
#include <QPointer>

// The base form of every window: the shared form style (Tahoma at 12 pixels, tooltips on) and a
// place centred on the screen when first shown. A derived form calls FormCreate itself once its
// controls exist (the main window runs its own create step instead).
class TfrmRoot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRoot(QWidget* parent = nullptr);

    void FormCreate();
    // Every TPanel the form owns whose colour is not the button face stops showing its parent's
    // background; nothing else changes.
    void FixPanelBackgrounds();
    // When first shown the form is centred over this window, or on the screen without one.
    void setCentreOver(QWidget* window) { m_centreOver = window; }
    // The form keeps the place it was given (one remembered from an earlier run) when first shown.
    void KeepPlace() { m_placed = true; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter presses the push button that has the focus; elsewhere it presses the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_placed = false;
    QPointer<QWidget> m_centreOver;
};
