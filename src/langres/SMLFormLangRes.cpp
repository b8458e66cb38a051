/*
 * Walks a form or frame and the components it owns and hands each text to the translating methods
 * of the base class. The lists and switches choose what is visited, and a change to them goes
 * through TranslateIfActive, which leads back to Translate. A pass sets the font first, then the
 * root's own properties, then the components one by one.
 */
#include "langres/SMLFormLangRes.h"

#include "langres/SMLPublic.h"
#include "platform/ComponentModel.h"
#include "platform/Frame.h"
#include "platform/ListView.h"

#include <QHeaderView>
#include <QTableWidget>

// The lists already hold their initial names when the callbacks are attached, so filling them
// starts no pass.
TsmlFormLangRes::TsmlFormLangRes(QObject* owner) : TsmlLangRes(owner) {
    for (StringList* list : {&FStringProperties, &FStringsProperties, &FIgnoreControls})
        list->setOnChange([this] { TranslateIfActive(); });
}

void TsmlFormLangRes::setIgnoreFormCaption(bool value) {
    FIgnoreFormCaption = value;
    TranslateIfActive();
}

void TsmlFormLangRes::setIncludeListViewItems(bool value) {
    FIncludeListViewItems = value;
    TranslateIfActive();
}

void TsmlFormLangRes::setIncludeListViewHead(bool value) {
    FIncludeListViewHead = value;
    TranslateIfActive();
}

void TsmlFormLangRes::setIncludeTreeViewItems(bool value) {
    FIncludeTreeViewItems = value;
    TranslateIfActive();
}

void TsmlFormLangRes::Translate() {
    // The form takes precedence; the frame is asked for when there is no form. With neither, there
    // is nothing to translate.
    QWidget* root = Form() ? Form() : FrameOwner();
    if (!root)
        return;
    TranslateFont(root);
    TranslateRoot(root);
    const QList<QObject*> components = ComponentModel::OwnedComponents(root);
    for (QObject* component : components)
        TranslateComponent(component);
}

// Differs from TranslateListedProperties in the caption switch alone, which applies to the root
// and leaves the captions of owned components translated.
void TsmlFormLangRes::TranslateRoot(QWidget* root) {
    const QStringList textNames = FStringProperties.lines();
    for (const QString& name : textNames) {
        if (FIgnoreFormCaption && name == QLatin1String("Caption"))
            continue;
        // One list of names serves many kinds of component, so a name that this one lacks is
        // passed over.
        if (HasProperty(root, name))
            TranslateStringProperty(root, name);
    }
    const QStringList listNames = FStringsProperties.lines();
    for (const QString& name : listNames)
        if (HasProperty(root, name))
            TranslateStringsProperty(root, name);
}

// The first matching kind decides, and the casts rely on the ComponentModel tests just before
// them. Language components, this one included, are skipped along with timers and menu items.
void TsmlFormLangRes::TranslateComponent(QObject* component) {
    if (qobject_cast<TsmlFormLangRes*>(component) || ComponentModel::IsTimerOrMenuItem(component))
        return;
    if (FIgnoreControls.contains(ComponentModel::Name(component)))
        return;
    // A list view ends here even with both switches off, so its listed properties are not
    // translated. A tree view with its switch off fails the next test instead and goes on to the
    // later branches, down to the listed properties.
    if (ComponentModel::IsListView(component)) {
        if (FIncludeListViewHead)
            TranslateListViewColumns(static_cast<ListView*>(component));
        if (FIncludeListViewItems)
            TranslateListViewItems(static_cast<ListView*>(component));
    } else if (ComponentModel::IsTreeView(component) && FIncludeTreeViewItems) {
        TranslateTreeViewItems(static_cast<QTreeWidget*>(component));
    } else if (ComponentModel::IsHeaderControl(component)) {
        TranslateHeaderSections(static_cast<QHeaderView*>(component));
    } else if (ComponentModel::IsDataGrid(component)) {
        TranslateDBGridColumns(static_cast<QTableWidget*>(component));
    } else {
        TranslateListedProperties(component);
    }
}

void TsmlFormLangRes::TranslateListedProperties(QObject* component) {
    const QStringList textNames = FStringProperties.lines();
    for (const QString& name : textNames)
        if (HasProperty(component, name))
            TranslateStringProperty(component, name);
    const QStringList listNames = FStringsProperties.lines();
    for (const QString& name : listNames)
        if (HasProperty(component, name))
            TranslateStringsProperty(component, name);
}
