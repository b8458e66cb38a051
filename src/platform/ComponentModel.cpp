/*
 * Answers what kind of component a Qt object is and lists the components an owner holds, by
 * walking the object tree. The kind tests rest on qobject_cast, and the walk uses them to decide
 * what to list and where to stop. Design state and character set live in dynamic properties on the
 * objects themselves, so no table has to be kept in step with their lifetime.
 */
#include "platform/ComponentModel.h"

#include "platform/DataModule.h"
#include "platform/Frame.h"
#include "platform/ListView.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

namespace ComponentModel {

namespace {

constexpr char DesigningProperty[] = "designing";
constexpr char CharsetProperty[] = "charset";

bool KeepsPartsAsChildren(const QObject* object) {
    // QScrollArea is itself a QAbstractScrollArea, so it has to be ruled out before the next test,
    // or its contents would never be walked.
    if (qobject_cast<const QScrollArea*>(object))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(object) || qobject_cast<const QTabBar*>(object) ||
           qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QLineEdit*>(object);
}

// Showing a page raises it, which moves it to the end of its siblings: a stack's pages are
// taken in page order instead.
QObjectList ChildrenInOrder(const QObject* node) {
    const auto* stack = qobject_cast<const QStackedWidget*>(node);
    if (!stack)
        return node->children();
    QObjectList children;
    // A child that is no page, such as the stack's layout, has index -1 and goes ahead of the
    // pages.
    for (QObject* child : node->children())
        if (stack->indexOf(qobject_cast<QWidget*>(child)) < 0)
            children.append(child);
    for (int i = 0; i < stack->count(); ++i)
        children.append(stack->widget(i));
    return children;
}

void Walk(const QObject* node, QList<QObject*>& components) {
    for (QObject* child : ChildrenInOrder(node)) {
        // Listing and descending are decided separately: an unnamed container is left out but
        // still entered, while a nested owner is listed but not entered. An unnamed nested owner
        // is therefore skipped with everything it holds.
        if (!IsInternal(child))
            components.append(child);
        if (!IsOwnerKind(child) && !KeepsPartsAsChildren(child))
            Walk(child, components);
    }
}

} // namespace

bool IsForm(const QObject* object) {
    // Pop-ups (menus, a combo box's list) are windows too, but no form.
    const auto* widget = qobject_cast<const QWidget*>(object);
    // A Frame without a parent is a window as well, hence the last test, which keeps form and
    // frame apart.
    return widget && widget->isWindow() && widget->windowType() != Qt::Popup &&
           widget->windowType() != Qt::ToolTip && !IsFrame(object);
}

bool IsDataModule(const QObject* object) {
    return qobject_cast<const DataModule*>(object) != nullptr;
}

bool IsFrame(const QObject* object) {
    return qobject_cast<const Frame*>(object) != nullptr;
}

bool IsOwnerKind(const QObject* object) {
    return IsForm(object) || IsDataModule(object) || IsFrame(object);
}

QString Name(const QObject* component) {
    return component->objectName();
}

QString ClassName(const QObject* object) {
    // A class without Q_OBJECT reports the name of its nearest base that has it.
    return QString::fromLatin1(object->metaObject()->className());
}

bool IsInternal(const QObject* object) {
    const QString name = object->objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_"));
}

QList<QObject*> OwnedComponents(const QObject* owner) {
    QList<QObject*> components;
    // The walk begins at the children, so the owner is not in its own list and its being an owner
    // does not stop the walk.
    Walk(owner, components);
    return components;
}

bool IsListView(const QObject* component) {
    return qobject_cast<const ListView*>(component) != nullptr;
}

bool IsTreeView(const QObject* component) {
    // A ListView is a QTreeWidget too, so without the second test it would count as both kinds.
    return qobject_cast<const QTreeWidget*>(component) && !IsListView(component);
}

bool IsHeaderControl(const QObject* component) {
    return qobject_cast<const QHeaderView*>(component) != nullptr;
}

bool IsDataGrid(const QObject* component) {
    return qobject_cast<const QTableWidget*>(component) != nullptr;
}

bool IsTimerOrMenuItem(const QObject* component) {
    return qobject_cast<const QTimer*>(component) || qobject_cast<const QAction*>(component) ||
           qobject_cast<const QMenu*>(component);
}

bool IsDesigning(const QObject* component) {
    // Starts at the component itself and climbs to the root. An unset property reads as false, and
    // clearing the flag on a child does not override an ancestor that has it set.
    for (const QObject* object = component; object; object = object->parent())
        if (object->property(DesigningProperty).toBool())
            return true;
    return false;
}

void SetDesigning(QObject* component, bool designing) {
    component->setProperty(DesigningProperty, designing);
}

int FontCharset(const QWidget* control) {
    return control->property(CharsetProperty).toInt() & 0xFF;
}

void SetFontCharset(QWidget* control, int charset) {
    // Keeps the low byte only: 300 is stored as 44, and -1 as 255.
    control->setProperty(CharsetProperty, charset & 0xFF);
}

} // namespace ComponentModel
