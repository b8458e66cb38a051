#pragma once

#include <QDialog>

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
};
