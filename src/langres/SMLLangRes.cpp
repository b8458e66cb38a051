/*
 * Runs passes that replace an owner's display texts with values of an INI file and, in auto-create
 * mode, write out the ones the file lacks. TranslateIfActive loads a snapshot and calls the
 * descendant's Translate, which picks among the routines here. Each of them builds keys from
 * component names and, except for fonts, hands them to LookUp. Read and Write share the snapshot.
 * Columns, items and lines are keyed by position, so reordering them changes which text each one
 * gets.
 */
#include "langres/SMLLangRes.h"

#include "core/AppException.h"
#include "core/IntegerText.h"
#include "core/ProfileFile.h"
#include "langres/LangFileLookup.h"
#include "langres/SMLPublic.h"
#include "platform/ComponentModel.h"
#include "platform/DataModule.h"
#include "platform/Frame.h"
#include "platform/ListView.h"
#include "platform/PropertyAccess.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString FontProperty = QStringLiteral("Font");

// Runs before the QObject base is built, so a wrong owner throws before it gains a child.
QObject* CheckedOwner(QObject* owner) {
    if (!owner || !ComponentModel::IsOwnerKind(owner))
        throw AppException(QStringLiteral("Owner must be a Form or a DataModule!"));
    return owner;
}

QString Indexed(const QString& prefix, int index) {
    return prefix + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

int IntegerOr(const QString& text, int defaultValue) {
    return ProfileTextToInt(text).value_or(defaultValue);
}

// Windows sizes fonts in points; a Qt font may be sized in pixels (at 96 dots per inch here).
int PointSize(const QFont& font) {
    if (font.pointSize() > 0)
        return font.pointSize();
    // A font of 16 pixels gives 16 * 72 / 96 = 12 points; 0 means that neither size is set.
    return font.pixelSize() > 0 ? qRound(font.pixelSize() * 72.0 / 96.0) : 0;
}

} // namespace

// Exactly one of the three owner pointers is meant to be set; Section relies on that to find the
// class name.
TsmlLangRes::TsmlLangRes(QObject* owner) : QObject(CheckedOwner(owner)) {
    if (ComponentModel::IsForm(owner))
        FForm = qobject_cast<QWidget*>(owner);
    else if (ComponentModel::IsDataModule(owner))
        FDataModule = qobject_cast<DataModule*>(owner);
    else
        FFrame = qobject_cast<Frame*>(owner);
}

QString TsmlLangRes::LangFileName() const {
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is returned.
    return FLangFileName.mid(FLangFileName.lastIndexOf(QLatin1Char('/')) + 1);
}

void TsmlLangRes::setLangFileName(const QString& value) {
    FLangFileName = LangFileLookup::Find(value);
    TranslateIfActive();
}

void TsmlLangRes::setIgnoreEmptyString(bool value) {
    FIgnoreEmptyString = value;
    TranslateIfActive();
}

void TsmlLangRes::setAutoCreateMode(bool value) {
    FAutoCreateMode = value;
    TranslateIfActive();
}

void TsmlLangRes::setActive(bool value) {
    // Assigning true to a component that is already active runs another pass.
    FActive = value;
    TranslateIfActive();
}

// A pass reads the file once; what it writes it reads back.
void TsmlLangRes::TranslateIfActive() {
    if (!FActive || ComponentModel::IsDesigning(this))
        return;
    // Drops the snapshot however the function is left, also when Translate throws. A snapshot left
    // behind would keep answering Read with old file contents.
    struct PassEnd {
        std::optional<ProfileFile::Snapshot>& pass;
        ~PassEnd() { pass.reset(); }
    } end{FPass};
    FPass.emplace(ProfileFile(FLangFileName));
    Translate();
}

QString TsmlLangRes::Read(const QString& section, const QString& key) const {
    return FPass ? FPass->ReadString(section, key) : ProfileFile(FLangFileName).ReadString(section, key);
}

void TsmlLangRes::Write(const QString& section, const QString& key, const QString& value) {
    const ProfileFile file(FLangFileName);
    file.WriteString(section, key, value);
    // Reloads the snapshot, so that a key met twice in one pass finds the value just written.
    if (FPass)
        FPass.emplace(file);
}

QString TsmlLangRes::Section() const {
    const QObject* owner = FForm         ? static_cast<const QObject*>(FForm)
                           : FDataModule ? static_cast<const QObject*>(FDataModule)
                                         : static_cast<const QObject*>(FFrame);
    return ComponentModel::ClassName(owner);
}

std::optional<QString> TsmlLangRes::LookUp(const QString& key, const QString& current) {
    // The emptiness test is made on the raw value, before decoding. An entry "<>" therefore counts
    // as present and yields an empty text, which blanks the control, whereas an entry with nothing
    // after "=" counts as missing.
    const QString value = Read(Section(), key);
    if (!value.isEmpty())
        return DecodeValue(value);
    if (FAutoCreateMode && (!current.isEmpty() || !FIgnoreEmptyString))
        Write(Section(), key, EncodeValue(current));
    return std::nullopt;
}

QString TsmlLangRes::TranslateValue(const QString& key, const QString& defaultValue) {
    // Folds "missing" and "present but empty" into the same empty result; callers that must tell
    // them apart use LookUp.
    return LookUp(key, defaultValue).value_or(QString());
}

QString TsmlLangRes::DecodeValue(const QString& value) {
    // Strips one pair of brackets whatever AddBracket says: "<Open>" gives "Open", while "<Open"
    // stays as it is.
    if (value.startsWith(QLatin1Char('<')) && value.endsWith(QLatin1Char('>')) && value.size() >= 2)
        return value.mid(1, value.size() - 2);
    return value;
}

QString TsmlLangRes::EncodeValue(const QString& value) const {
    return FAddBracket ? QLatin1Char('<') + value + QLatin1Char('>') : value;
}

void TsmlLangRes::TranslateFont(QWidget* control) {
    if (!HasProperty(control, FontProperty))
        return;
    // The three settings below are handled one after another on this copy, so a size written later
    // carries the new family with it.
    std::optional<QFont> font = PropertyAccess::ReadFont(control, FontProperty);
    if (!font)
        return;
    const QString section = Section();
    const QString prefix = ComponentModel::Name(control) + QLatin1Char('_');

    const QString nameKey = prefix + QLatin1String("FontName");
    const QString face = Read(section, nameKey);
    if (!face.isEmpty()) {
        // A face of "<>" decodes to nothing: the font keeps its family, and the entry is not
        // overwritten since it is present.
        if (const QString decoded = DecodeValue(face); !decoded.isEmpty()) {
            font->setFamily(decoded);
            PropertyAccess::WriteFont(control, FontProperty, *font);
        }
    } else if (FAutoCreateMode) {
        Write(section, nameKey, EncodeValue(font->family()));
    }

    // A size below 0 has no meaning for a Qt point size: the font keeps its size.
    const QString sizeKey = prefix + QLatin1String("FontSize");
    // Missing, unreadable and 0 all come out as 0, so in auto-create mode each of them is replaced
    // by the present size.
    if (const int size = IntegerOr(Read(section, sizeKey), 0); size != 0) {
        if (size > 0) {
            font->setPointSize(size);
            PropertyAccess::WriteFont(control, FontProperty, *font);
        }
    } else if (FAutoCreateMode) {
        Write(section, sizeKey, QString::number(PointSize(*font)));
    }

    const QString charsetKey = prefix + QLatin1String("FontCharset");
    // Here -1 stands for a missing or unreadable number. Others are cut to their low byte, so 434
    // becomes 178.
    if (const int charset = IntegerOr(Read(section, charsetKey), -1); charset != -1)
        ComponentModel::SetFontCharset(control, charset & 0xFF);
    else if (FAutoCreateMode)
        Write(section, charsetKey, QString::number(ComponentModel::FontCharset(control)));
}

void TsmlLangRes::TranslateHeaderSections(QHeaderView* headerControl) {
    QAbstractItemModel* model = headerControl->model();
    // A header without a model has no texts to visit.
    const int count = model ? headerControl->count() : 0;
    const QString prefix = ComponentModel::Name(headerControl) + QLatin1String("_SectionsText");
    for (int i = 0; i < count; ++i) {
        const QString current = model->headerData(i, headerControl->orientation()).toString();
        if (const auto text = LookUp(Indexed(prefix, i), current))
            model->setHeaderData(i, headerControl->orientation(), *text);
    }
}

void TsmlLangRes::TranslateListViewColumns(ListView* listView) {
    const int count = listView->columnCount();
    const QString prefix = ComponentModel::Name(listView) + QLatin1String("_ColumnCaption");
    for (int i = 0; i < count; ++i)
        if (const auto text = LookUp(Indexed(prefix, i), listView->headerItem()->text(i)))
            listView->headerItem()->setText(i, *text);
}

void TsmlLangRes::TranslateListViewItems(ListView* listView) {
    const int count = listView->topLevelItemCount();
    const QString name = ComponentModel::Name(listView);
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = listView->topLevelItem(i);
        if (const auto text = LookUp(Indexed(name + QLatin1String("_ItemCaption"), i), item->text(0)))
            item->setText(0, *text);
        const int subItems = item->columnCount() - 1;
        // Row and sub-item both count from 0, and sub-item 0 is column 1: for a list named List,
        // row 2 gives the key "List_SubItem[2]Caption[0]" for it.
        const QString subPrefix = Indexed(name + QLatin1String("_SubItem"), i) + QLatin1String("Caption");
        for (int j = 0; j < subItems; ++j)
            if (const auto text = LookUp(Indexed(subPrefix, j), item->text(j + 1)))
                item->setText(j + 1, *text);
    }
}

void TsmlLangRes::TranslateTreeViewItems(QTreeWidget* treeView) {
    // The nodes are collected before any text changes. In a sorted tree setText can move an item,
    // which would upset both the walk and the numbering. The index counts all nodes in tree order,
    // parents before their children, not per level.
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(treeView); *it; ++it)
        nodes.append(*it);
    const QString prefix = ComponentModel::Name(treeView) + QLatin1String("_ItemText");
    for (int i = 0; i < nodes.size(); ++i)
        if (const auto text = LookUp(Indexed(prefix, i), nodes[i]->text(0)))
            nodes[i]->setText(0, *text);
}

void TsmlLangRes::TranslateDBGridColumns(QTableWidget* grid) {
    const int count = grid->columnCount();
    const QString prefix = ComponentModel::Name(grid) + QLatin1String("_ColumnsCaption");
    for (int i = 0; i < count; ++i) {
        QTableWidgetItem* title = grid->horizontalHeaderItem(i);
        const auto text = LookUp(Indexed(prefix, i), title ? title->text() : QString());
        if (!text)
            continue;
        // A column without a header item is looked up with an empty current text, and an item is
        // created only once there is a text for it. The grid takes ownership of the item.
        if (!title)
            grid->setHorizontalHeaderItem(i, title = new QTableWidgetItem);
        title->setText(*text);
    }
}

void TsmlLangRes::TranslateStringProperty(QObject* component, const QString& propName) {
    const QString key = ComponentModel::Name(component) + QLatin1Char('_') + propName;
    if (const auto text = LookUp(key, PropertyAccess::ReadText(component, propName)))
        PropertyAccess::WriteText(component, propName, *text);
}

void TsmlLangRes::TranslateStringsProperty(QObject* component, const QString& propName) {
    const std::optional<int> count = PropertyAccess::LineCount(component, propName);
    const QString prefix = ComponentModel::Name(component) + QLatin1Char('_') + propName;
    // A property without a line count is treated as having no lines. Only existing lines are
    // replaced; extra entries in the file add none.
    for (int i = 0; i < count.value_or(0); ++i)
        if (const auto text = LookUp(Indexed(prefix, i), PropertyAccess::ReadLine(component, propName, i)))
            PropertyAccess::WriteLine(component, propName, i, *text);
}
