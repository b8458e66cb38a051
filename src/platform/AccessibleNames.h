#pragma once

class QWidget;

// What a screen reader says for a form's controls. Qt names a control after its caption or the
// label whose buddy it is; a control whose caption is an icon, or a text field with neither, has
// no name, and Qt's list views do not read their label. Those are named here after their hint, the
// text a field shows while empty, their label, or else what holds them (a box for its drop-down
// list, the window for its pages), so the name comes from the same place as every text the form
// shows. Call it once the form's texts are in place.
namespace AccessibleNames {
void NameUnnamedControls(QWidget* form);
} // namespace AccessibleNames
