/*
 * Lets callers read and write component properties by their Windows names. Each access first looks
 * in a table of bindings, where a name and a kind of object select the Qt calls to use; if no row
 * fits, it falls back to the Qt property of that name, provided its type is the one the access
 * needs. Texts, string lists and fonts have separate functions, and fonts skip the table. A
 * request that fits nothing reads as empty and writes nothing.
 */
#include "platform/PropertyAccess.h"

#include "platform/ComponentModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace PropertyAccess {

namespace {

// A Windows property on one kind of Qt object. A text property has no `count`; a string-list
// property has one, and `read`/`write` then take the line's index.
struct Binding {
    const char* name;
    // Has to hold before `read`, `write` or `count` is called: those cast the object to the same
    // kind and use the result without testing it.
    bool (*applies)(const QObject*);
    QString (*read)(const QObject*, int index);
    void (*write)(QObject*, int index, const QString&);
    // Also tells the two kinds of binding apart: null marks a text property, for which the index
    // is ignored.
    int (*count)(const QObject*) = nullptr;
};

// Null when the object is not a `T`, which is what the `applies` tests in the table rely on.
template <class T> const T* As(const QObject* object) {
    return qobject_cast<const T*>(object);
}
template <class T> T* As(QObject* object) {
    return qobject_cast<T*>(object);
}

// The tab widget that shows `page` as one of its pages, with the page's index.
std::pair<QTabWidget*, int> TabOf(const QObject* page) {
    const auto* widget = qobject_cast<const QWidget*>(page);
    // QTabWidget keeps its pages in a stacked widget of its own, so the tab widget is the page's
    // grandparent. Any failed step leaves null and ends with the index -1.
    auto* stack = widget ? qobject_cast<QStackedWidget*>(widget->parent()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parent()) : nullptr;
    const int index = tabs ? tabs->indexOf(const_cast<QWidget*>(widget)) : -1;
    return {index < 0 ? nullptr : tabs, index};
}

// The order matters where several rows fit one object, since the first one is used. A group box
// that is itself a tab page has its own title as "Caption", not the tab's text, because its row
// stands earlier.
const Binding Table[] = {
    {"Caption", [](const QObject* o) { return ComponentModel::IsForm(o); },
     [](const QObject* o, int) { return As<QWidget>(o)->windowTitle(); },
     [](QObject* o, int, const QString& s) { As<QWidget>(o)->setWindowTitle(s); }},
    {"Caption", [](const QObject* o) { return As<QAbstractButton>(o) != nullptr; },
     [](const QObject* o, int) { return As<QAbstractButton>(o)->text(); },
     [](QObject* o, int, const QString& s) { As<QAbstractButton>(o)->setText(s); }},
    {"Caption", [](const QObject* o) { return As<QLabel>(o) != nullptr; },
     [](const QObject* o, int) { return As<QLabel>(o)->text(); },
     [](QObject* o, int, const QString& s) { As<QLabel>(o)->setText(s); }},
    {"Caption", [](const QObject* o) { return As<QGroupBox>(o) != nullptr; },
     [](const QObject* o, int) { return As<QGroupBox>(o)->title(); },
     [](QObject* o, int, const QString& s) { As<QGroupBox>(o)->setTitle(s); }},
    {"Caption", [](const QObject* o) { return TabOf(o).first != nullptr; },
     [](const QObject* o, int) {
         // The index is looked up on each call, so it stays right after tabs are moved or removed.
         const auto [tabs, index] = TabOf(o);
         return tabs->tabText(index);
     },
     [](QObject* o, int, const QString& s) {
         const auto [tabs, index] = TabOf(o);
         tabs->setTabText(index, s);
     }},
    {"Hint", [](const QObject* o) { return As<QWidget>(o) != nullptr; },
     [](const QObject* o, int) { return As<QWidget>(o)->toolTip(); },
     [](QObject* o, int, const QString& s) { As<QWidget>(o)->setToolTip(s); }},
    {"TextHint", [](const QObject* o) { return As<QLineEdit>(o) != nullptr; },
     [](const QObject* o, int) { return As<QLineEdit>(o)->placeholderText(); },
     [](QObject* o, int, const QString& s) { As<QLineEdit>(o)->setPlaceholderText(s); }},
    {"Items", [](const QObject* o) { return As<QComboBox>(o) != nullptr; },
     [](const QObject* o, int i) { return As<QComboBox>(o)->itemText(i); },
     [](QObject* o, int i, const QString& s) { As<QComboBox>(o)->setItemText(i, s); },
     [](const QObject* o) { return As<QComboBox>(o)->count(); }},
    {"Items", [](const QObject* o) { return As<QListWidget>(o) != nullptr; },
     [](const QObject* o, int i) { return As<QListWidget>(o)->item(i)->text(); },
     [](QObject* o, int i, const QString& s) { As<QListWidget>(o)->item(i)->setText(s); },
     [](const QObject* o) { return As<QListWidget>(o)->count(); }},
    {"Tabs", [](const QObject* o) { return As<QTabBar>(o) != nullptr; },
     [](const QObject* o, int i) { return As<QTabBar>(o)->tabText(i); },
     [](QObject* o, int i, const QString& s) { As<QTabBar>(o)->setTabText(i, s); },
     [](const QObject* o) { return As<QTabBar>(o)->count(); }},
};

// The name alone is not enough: "Items" on a label passes over both "Items" rows and returns null,
// which sends the caller on to the Qt properties.
const Binding* FindBinding(const QObject* component, const QString& name) {
    for (const Binding& binding : Table)
        if (name.compare(QLatin1String(binding.name), Qt::CaseInsensitive) == 0 && binding.applies(component))
            return &binding;
    return nullptr;
}

// Inherited properties are counted too, and come before those of the derived class. Ignoring case
// lets the Windows spelling "Enabled" find Qt's "enabled".
std::optional<QMetaProperty> FindQtProperty(const QObject* component, const QString& name) {
    const QMetaObject* meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return std::nullopt;
}

// The type must match exactly; nothing is converted. "Enabled" is a bool, so asking for it as text
// gives nothing.
std::optional<QMetaProperty> FindQtProperty(const QObject* component, const QString& name,
                                            QMetaType::Type type) {
    const auto property = FindQtProperty(component, name);
    if (property && property->metaType().id() == type)
        return property;
    return std::nullopt;
}

} // namespace

// True for a property of any type, so it does not promise that `ReadText` or `ReadLine` has
// something to return.
bool HasProperty(const QObject* component, const QString& name) {
    return FindBinding(component, name) || FindQtProperty(component, name);
}

QString ReadText(const QObject* component, const QString& name) {
    // A binding hides a Qt property of the same name even when it is of the wrong kind: "Items" of
    // a combo box is a list, so it reads as empty text here with no further search.
    if (const Binding* binding = FindBinding(component, name))
        return binding->count ? QString() : binding->read(component, 0);
    const auto property = FindQtProperty(component, name, QMetaType::QString);
    return property ? property->read(component).toString() : QString();
}

void WriteText(QObject* component, const QString& name, const QString& text) {
    if (const Binding* binding = FindBinding(component, name)) {
        // Writing one text to a list property does nothing, so its lines are not lost by a
        // mistaken call.
        if (!binding->count)
            binding->write(component, 0, text);
    } else if (const auto property = FindQtProperty(component, name, QMetaType::QString)) {
        property->write(component, text);
    }
}

// Separates an empty list, which gives 0, from a property that is no list, which gives no value.
// "Caption" of a button is the second case.
std::optional<int> LineCount(const QObject* component, const QString& name) {
    if (const Binding* binding = FindBinding(component, name))
        return binding->count ? std::optional<int>(binding->count(component)) : std::nullopt;
    const auto property = FindQtProperty(component, name, QMetaType::QStringList);
    return property ? std::optional<int>(int(property->read(component).toStringList().size())) : std::nullopt;
}

QString ReadLine(const QObject* component, const QString& name, int index) {
    // The index goes to the binding unchecked, so it must lie between 0 and `LineCount` - 1; a
    // list widget has no item to read outside that range. The Qt property path below returns an
    // empty string there instead.
    if (const Binding* binding = FindBinding(component, name))
        return binding->count ? binding->read(component, index) : QString();
    const auto property = FindQtProperty(component, name, QMetaType::QStringList);
    return property ? property->read(component).toStringList().value(index) : QString();
}

void WriteLine(QObject* component, const QString& name, int index, const QString& text) {
    if (const Binding* binding = FindBinding(component, name)) {
        if (binding->count)
            binding->write(component, index, text);
    } else if (const auto property = FindQtProperty(component, name, QMetaType::QStringList)) {
        // A string-list property is read and written only as a whole, so one line is changed in a
        // copy that is then written back. An index outside the list leaves the property untouched,
        // and the list never grows here.
        QStringList lines = property->read(component).toStringList();
        if (index >= 0 && index < lines.size()) {
            lines[index] = text;
            property->write(component, lines);
        }
    }
}

// No value means the component has no font property of that name, which differs from having a
// default font.
std::optional<QFont> ReadFont(const QObject* component, const QString& name) {
    const auto property = FindQtProperty(component, name, QMetaType::QFont);
    return property ? std::optional<QFont>(property->read(component).value<QFont>()) : std::nullopt;
}

void WriteFont(QObject* component, const QString& name, const QFont& font) {
    if (const auto property = FindQtProperty(component, name, QMetaType::QFont))
        property->write(component, font);
}

} // namespace PropertyAccess
