#include "platform/frm_Root.h"

#include "platform/AccessibleNames.h"
#include "platform/CaptionFit.h"
#include "platform/ComponentModel.h"
#include "platform/FormStyle.h"
#include "platform/InterfaceFont.h"
#include "platform/MirroredPlacement.h"
#include "platform/Panel.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

TfrmRoot::TfrmRoot(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("frmRoot"));
    resize(255, 128);
    ApplyRootFormStyle(this);
}

void TfrmRoot::FormCreate() {
    FixPanelBackgrounds();
}

void TfrmRoot::FixPanelBackgrounds() {
    for (QObject* component : ComponentModel::OwnedComponents(this)) {
        auto* panel = qobject_cast<TPanel*>(component);
        // Panels are only ever switched to filling themselves; one whose colour later returns to
        // the button face is not switched back.
        if (panel && panel->Color != TPanel::BtnFace())
            panel->ParentBackground = false;
    }
}

void TfrmRoot::showEvent(QShowEvent* event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        // Once every control stands where the form's code put it; the language's font after
        // the form's own language pass, which may name a family.
        MirroredPlacement::FollowForm(this, m_placesOwnControls);
        setFont(InterfaceFont::WithLanguageLetters(font()));
        if (m_centreOver)
            CentreOver(this, m_centreOver);
        else
            CentreOnScreen(this);
    }
    // The form's texts are in place by now, the language file's included.
    if (!event->spontaneous()) {
        AccessibleNames::NameUnnamedControls(this);
        CaptionFit::Grow(this);
    }
    QDialog::showEvent(event);
}

void TfrmRoot::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ApplyLanguage();
        setFont(InterfaceFont::WithLanguageLetters(font()));
        if (isVisible())
            CaptionFit::Grow(this);
    }
}

// A push button that is not the default ignores Enter, which then reaches the form; the dialog
// would press its default button instead of the focused one.
void TfrmRoot::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which is masked out; Shift, Ctrl or Alt still
    // disqualifies either key.
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier) ||
                       (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == 0);
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && button && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
