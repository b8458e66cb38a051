#include "platform/frm_Root.h"

#include "platform/ComponentModel.h"
#include "platform/FormStyle.h"
#include "platform/Panel.h"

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
        if (panel && panel->Color != TPanel::BtnFace())
            panel->ParentBackground = false;
    }
}

void TfrmRoot::showEvent(QShowEvent* event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        if (m_centreOver)
            CentreOver(this, m_centreOver);
        else
            CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}
