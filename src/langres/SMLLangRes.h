#pragma once

#include "core/ProfileFile.h"

#include <QObject>
#include <QString>

#include <optional>

class DataModule;
class Frame;
class QHeaderView;
class QTableWidget;
class QTreeWidget;
class QWidget;
class ListView;

// The base of the language components: replaces display texts of its owner (a form, a frame or
// a data module) with texts from a language file. It holds where the file lies, when a pass
// runs, the look-up rule for one text and the routines for each kind of control; a descendant
// decides which texts a pass visits.
//
// The file is an INI file read through ProfileFile once per pass and written one value per call,
// so a value written by one look-up is seen by every later one. All texts of one owner live in the section
// named after the owner's class; each key is a component's name, "_" and what the text is.
//
// Until LangFileName is first assigned the path is the bare name "DefLang.ini", which resolves
// against the current working folder, like any relative file name here.
class TsmlLangRes : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString LangFileName READ LangFileName WRITE setLangFileName)
    Q_PROPERTY(bool IgnoreEmptyString READ IgnoreEmptyString WRITE setIgnoreEmptyString)
    Q_PROPERTY(bool AutoCreateMode READ AutoCreateMode WRITE setAutoCreateMode)
    Q_PROPERTY(bool AddBracket READ AddBracket WRITE setAddBracket)
public:
    // Throws AppException("Owner must be a Form or a DataModule!") unless the owner is a form, a
    // data module or a frame.
    explicit TsmlLangRes(QObject* owner);

    // The file-name part of the path.
    QString LangFileName() const;
    // The path becomes the program folder followed by the text; a bare file name that is not
    // beside the program is looked up in the installed data folders (see LangFileLookup).
    void setLangFileName(const QString& value);
    bool IgnoreEmptyString() const { return FIgnoreEmptyString; }
    void setIgnoreEmptyString(bool value);
    bool AutoCreateMode() const { return FAutoCreateMode; }
    void setAutoCreateMode(bool value);
    bool AddBracket() const { return FAddBracket; }
    // Shapes only what later passes write: starts no pass.
    void setAddBracket(bool value) { FAddBracket = value; }
    bool Active() const { return FActive; }
    void setActive(bool value);

    // One pass.
    virtual void Translate() = 0;

    // Every setter ends here: a pass when active and not in design state. A failing write of a
    // pass throws AppException("Unable to write to <path>") out of the setter that started it.
    void TranslateIfActive();

protected:
    QWidget* Form() const { return FForm; }
    Frame* FrameOwner() const { return FFrame; }

    void TranslateFont(QWidget* control);
    void TranslateHeaderSections(QHeaderView* headerControl);
    void TranslateListViewColumns(ListView* listView);
    void TranslateListViewItems(ListView* listView);
    void TranslateTreeViewItems(QTreeWidget* treeView);
    void TranslateDBGridColumns(QTableWidget* grid);
    void TranslateStringProperty(QObject* component, const QString& propName);
    void TranslateStringsProperty(QObject* component, const QString& propName);
    // The decoded text the file holds for the key, or the empty text when it holds none (then
    // the default may be written, as for any look-up).
    QString TranslateValue(const QString& key, const QString& defaultValue);
    static QString DecodeValue(const QString& value);
    QString EncodeValue(const QString& value) const;

private:
    // The look-up step: the decoded file value, or nothing when the file has no non-empty value;
    // then, in auto-create mode, the current text is written unless it is empty and empty
    // strings are ignored.
    std::optional<QString> LookUp(const QString& key, const QString& current);
    QString Section() const;
    // The language file's value: from the pass's snapshot while a pass runs.
    QString Read(const QString& section, const QString& key) const;
    void Write(const QString& section, const QString& key, const QString& value);

    bool FActive = false;
    QString FLangFileName = QStringLiteral("DefLang.ini");
    bool FIgnoreEmptyString = false;
    bool FAutoCreateMode = true;
    bool FAddBracket = false;
    QWidget* FForm = nullptr;
    DataModule* FDataModule = nullptr;
    Frame* FFrame = nullptr;
    std::optional<ProfileFile::Snapshot> FPass; // the file as the running pass read it
};
