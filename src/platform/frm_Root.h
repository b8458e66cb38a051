#pragma once

#include <QDialog>
#include <QPointer>

// The base form of every window: the shared form style (Tahoma at 12 pixels, tooltips on), a
// place centred on the screen when first shown, and the interface language: its texts, its font
// and, for a language read from the right, the controls of fixed geometry mirrored. A derived form calls
// FormCreate itself once its controls exist (the main window runs its own create step instead).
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
    // The form's texts in the chosen interface language (see InterfaceLanguage): runs on every
    // change of it, in each open form.
    virtual void ApplyLanguage() {}
    // The form places its own controls, mirrored too; the containers below them are followed.
    void PlacesOwnControls() { m_placesOwnControls = true; }
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Enter presses the push button that has the focus; elsewhere it presses the default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_placed = false;
    bool m_placesOwnControls = false;
    QPointer<QWidget> m_centreOver;
};
