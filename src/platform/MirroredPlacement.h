#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Mirrors the controls that a form places by fixed geometry (its description's x and y) while
// their container reads from right to left: a control then stands as far from the container's
// right edge as the description puts it from the left one. Qt's layouts mirror by themselves;
// only the controls no layout manages are followed. The container's resize and change of
// direction place them again; a control that the form's own code moves meanwhile keeps that
// move, read in the direction it was made in.
class MirroredPlacement : public QObject {
    Q_OBJECT
public:
    // Follows the form's own controls and every container below them; `skipOwnControls` leaves
    // the form's direct children to the form (one that lays them out itself).
    static void FollowForm(QWidget* form, bool skipOwnControls = false);
    // Follows the children of one container.
    static void Follow(QWidget* container);
    // Places the container's controls for its size now. A hidden container's resize reaches it
    // only when it is shown; what measures its controls before then calls this.
    static void PlaceNow(QWidget* container);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MirroredPlacement(QWidget* container);
    void Place();

    struct Control {
        QPointer<QWidget> widget;
        QRect logical; // as in a left-to-right reading
        QRect placed;  // where this placement last put it
    };
    QWidget* m_container;
    QList<Control> m_controls;
    int m_placedWidth = 0;
    bool m_placedMirrored = false;
};
