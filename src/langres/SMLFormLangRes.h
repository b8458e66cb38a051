#pragma once

#include "core/StringList.h"
#include "langres/SMLLangRes.h"

#include <QStringList>

// The language component of a form or frame: one pass sets the owner's font, its own listed text
// and string-list properties, and the texts of every component it owns (listed properties, and
// the columns, items, nodes or sections of list views, tree views, header controls and data
// grids). With a data module as owner a pass does nothing.
//
// Place it on the form after the controls, set its properties and set Active last: that first
// pass visits the controls that exist then. Every change of one of the three lists (through the
// list itself or an assignment) and every assignment of a switch starts a pass while active.
class TsmlFormLangRes : public TsmlLangRes {
    Q_OBJECT
    Q_PROPERTY(bool IgnoreFormCaption READ IgnoreFormCaption WRITE setIgnoreFormCaption)
    Q_PROPERTY(bool IncludeListViewItems READ IncludeListViewItems WRITE setIncludeListViewItems)
    Q_PROPERTY(bool IncludeListViewHead READ IncludeListViewHead WRITE setIncludeListViewHead)
    Q_PROPERTY(bool IncludeTreeViewItems READ IncludeTreeViewItems WRITE setIncludeTreeViewItems)
    Q_PROPERTY(bool Active READ Active WRITE setActive)
public:
    explicit TsmlFormLangRes(QObject* owner);

    // Names of text properties (initially "Caption"), of string-list properties (initially
    // "Tabs" and "Items"), and of owned components that a pass leaves alone (names compare
    // letter for letter, case included).
    StringList& StringProperties() { return FStringProperties; }
    StringList& StringsProperties() { return FStringsProperties; }
    StringList& IgnoreControls() { return FIgnoreControls; }
    void setStringProperties(const QStringList& lines) { FStringProperties.assign(lines); }
    void setStringsProperties(const QStringList& lines) { FStringsProperties.assign(lines); }
    void setIgnoreControls(const QStringList& lines) { FIgnoreControls.assign(lines); }

    // Leaves out the line "Caption" (spelled exactly so) for the form or frame itself.
    bool IgnoreFormCaption() const { return FIgnoreFormCaption; }
    void setIgnoreFormCaption(bool value);
    bool IncludeListViewItems() const { return FIncludeListViewItems; }
    void setIncludeListViewItems(bool value);
    bool IncludeListViewHead() const { return FIncludeListViewHead; }
    void setIncludeListViewHead(bool value);
    bool IncludeTreeViewItems() const { return FIncludeTreeViewItems; }
    void setIncludeTreeViewItems(bool value);

    void Translate() override;

private:
    void TranslateRoot(QWidget* root);
    void TranslateComponent(QObject* component);
    void TranslateListedProperties(QObject* component);

    StringList FStringProperties{{QStringLiteral("Caption")}};
    StringList FStringsProperties{{QStringLiteral("Tabs"), QStringLiteral("Items")}};
    StringList FIgnoreControls;
    bool FIgnoreFormCaption = false;
    bool FIncludeListViewItems = false;
    bool FIncludeListViewHead = false;
    bool FIncludeTreeViewItems = false;
};
