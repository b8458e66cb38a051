/*
 * Keeps a left-to-right rectangle for each followed control and derives its actual place from it,
 * mirrored or not, whenever the container is resized or changes direction. Because the places are
 * worked out from the kept rectangle and not from the last place, repeated changes add up no
 * error.
 */
#include "platform/MirroredPlacement.h"

#include "platform/ComponentModel.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

// A control the container places by its own geometry: a named child that is no window and that
// no layout of the container holds. Qt's internal children (unnamed, or named qt_…) belong to
// the widget that made them, which mirrors them itself.
bool FixedPlaced(const QObject* child, const QWidget* container) {
    const auto* widget = qobject_cast<const QWidget*>(child);
    if (!widget || widget->isWindow() || container->layout())
        return false;
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// In a container 400 wide, a control at x 10 with width 100 goes to 400 - 10 - 100 = 290.
// Mirroring again at the same width gives 10 back.
QRect Mirrored(const QRect& rect, int width) {
    return QRect(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
}

} // namespace

// The container is the parent, which lets `Follow` find an existing placement and ends this one
// with its container. The geometry found now is taken as the left-to-right one, and children added
// later are not followed.
MirroredPlacement::MirroredPlacement(QWidget* container) : QObject(container), m_container(container) {
    for (QObject* child : container->children())
        if (FixedPlaced(child, container)) {
            auto* widget = static_cast<QWidget*>(child);
            m_controls.append({widget, widget->geometry(), widget->geometry()});
        }
    m_placedWidth = container->width();
    container->installEventFilter(this);
    Place();
}

void MirroredPlacement::Follow(QWidget* container) {
    if (!container->findChild<MirroredPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        new MirroredPlacement(container);
}

void MirroredPlacement::PlaceNow(QWidget* container) {
    if (auto* placement = container->findChild<MirroredPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        placement->Place();
}

void MirroredPlacement::FollowForm(QWidget* form, bool skipOwnControls) {
    if (!skipOwnControls)
        Follow(form);
    const QList<QObject*> components = ComponentModel::OwnedComponents(form);
    for (QObject* component : components) {
        auto* widget = qobject_cast<QWidget*>(component);
        if (!widget || widget->isWindow())
            continue;
        const QObjectList children = widget->children();
        if (std::any_of(children.begin(), children.end(),
                        [widget](const QObject* child) { return FixedPlaced(child, widget); }))
            Follow(widget);
    }
}

bool MirroredPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_container &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        Place();
    return QObject::eventFilter(watched, event);
}

void MirroredPlacement::Place() {
    const bool mirrored = m_container->isRightToLeft();
    const int width = m_container->width();
    for (Control& control : m_controls) {
        // The pointer turns null once the control is deleted elsewhere.
        if (!control.widget)
            continue;
        const QRect now = control.widget->geometry();
        // A rectangle other than the last one placed means other code moved the control. It is
        // turned back with the width and direction of the last placement, not the new ones, since
        // those were in force when it was moved.
        if (now != control.placed)
            control.logical = m_placedMirrored ? Mirrored(now, m_placedWidth) : now;
        control.placed = mirrored ? Mirrored(control.logical, width) : control.logical;
        control.widget->setGeometry(control.placed);
    }
    m_placedWidth = width;
    m_placedMirrored = mirrored;
}
