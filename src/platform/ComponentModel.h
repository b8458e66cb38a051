#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;

// The Windows component model over Qt's object tree.
//
// Owners. Three kinds of object own components:
// - a form: a QWidget that is a window (QDialog, QMainWindow, a top-level QWidget), not a pop-up
//   and not a Frame;
// - a data module: a DataModule (DataModule.h);
// - a frame: a Frame (Frame.h), whether or not it stands on a form.
// A component's owner is its nearest ancestor of one of these kinds.
//
// Components. A component's name is its objectName. The components an owner owns are its object
// tree in pre-order, each container before what it holds (a .ui file creates them in the order
// it lists them; raise() and lower() move a widget among its siblings and so change this order),
// with these exceptions:
// - Qt's internal objects (an empty objectName or one beginning with "qt_") are not components;
//   the walk still passes through them, as a tab widget's pages sit in its internal stack and a
//   scroll area's contents in its viewport; a stack's pages come in page order;
// - another owner (a frame, a data module, a child window) is a component, but what it holds
//   belongs to it and is not walked;
// - controls that keep their own parts as children (tab bars, item views and other scroll areas
//   except QScrollArea, combo boxes, spin boxes, line edits) are components, but are not walked:
//   a tab bar's scroll buttons carry names of their own.
//
// Control kinds that have texts of their own besides properties, each a distinct Qt class:
// - list view: ListView (ListView.h), a QTreeWidget used as a report list;
// - tree view: QTreeWidget that is not a ListView;
// - header control: a QHeaderView standing on its own (the headers inside item views are
//   internal parts), its section texts are its model's header data;
// - data grid: QTableWidget, its column titles are its horizontal header items.
// Timers and menu items (QTimer, QAction, QMenu) are components that have no texts to translate.
namespace ComponentModel {

bool IsForm(const QObject* object);
bool IsDataModule(const QObject* object);
bool IsFrame(const QObject* object);
bool IsOwnerKind(const QObject* object);

QString Name(const QObject* component);
QString ClassName(const QObject* object);

bool IsInternal(const QObject* object);
QList<QObject*> OwnedComponents(const QObject* owner);

bool IsListView(const QObject* component);
bool IsTreeView(const QObject* component);
bool IsHeaderControl(const QObject* component);
bool IsDataGrid(const QObject* component);
bool IsTimerOrMenuItem(const QObject* component);

// The design state: set on a component, or on an owner for everything it holds, while a designer
// edits it. No designer exists here; the flag is kept as the dynamic property "designing".
bool IsDesigning(const QObject* component);
void SetDesigning(QObject* component, bool designing);

// Qt fonts have no character set; a form's or frame's is kept as its dynamic property "charset"
// (0 to 255, 0 = ANSI when never set).
int FontCharset(const QWidget* control);
void SetFontCharset(QWidget* control, int charset);

} // namespace ComponentModel
