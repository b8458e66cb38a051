/*
 * Checks how TsmlFormLangRes carries texts between a form and a language file, in the section
 * named after the class of its owner. A pass goes through what the owner owns, sets the texts that
 * the file has a value for and, in auto-create mode, writes the missing ones. Passes run inside
 * the setters, so the tests set the file name and switches first, then Active, and compare widgets
 * and file right after. Many checks skip the first three entries, which belong to the font.
 */
#include "LangFiles.h"
#include "core/AppException.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/Application.h"
#include "platform/ComponentModel.h"
#include "platform/DataModule.h"
#include "platform/Frame.h"
#include "platform/ListView.h"
#include "support/ChildProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Chooses the setter at compile time: a group box has a title instead of setText(), classes with
// setText() use that, and for the rest, such as QWidget or QComboBox, the text is dropped. The
// object name matters as much as the text, for language keys begin with it, as in btnOk_Caption.
template <class T> T* Make(QWidget* parent, const char* name, const QString& text = {}) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QGroupBox, T>)
        widget->setTitle(text);
    else if constexpr (requires { widget->setText(text); })
        widget->setText(text);
    return widget;
}

} // namespace

// The options dialog's shape: its controls, names and order, and its base form's font.
class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    TfrmOptions() {
        setObjectName(QStringLiteral("frmOptions"));
        setWindowTitle(QStringLiteral("Options"));
        // These two values are what a pass writes as frmOptions_FontName and frmOptions_FontSize
        // when the file has none.
        setFont(QFont(QStringLiteral("Tahoma"), 9));
        PageControl1 = Make<QTabWidget>(this, "PageControl1");
        // Made without a parent: addTab() below takes the page over. The order in which the
        // controls are made is also the order of the keys that
        // emptyFileGetsTheDialogsKeysInPassOrder() expects, so moving a line here can break that
        // test.
        tsGeneral = Make<QWidget>(nullptr, "tsGeneral");
        chkAutoCopy = Make<QCheckBox>(tsGeneral, "chkAutoCopy", "Auto copy to clipboard in target language.");
        chkAutoPaste =
            Make<QCheckBox>(tsGeneral, "chkAutoPaste", "Auto paste from clipboard in source language.");
        rgLang = Make<QGroupBox>(tsGeneral, "rgLang", "Infterface language setting");
        // Being hidden does not exempt the box or its label: both rgLang_Caption and
        // labLang_Caption are expected in the file.
        rgLang->setVisible(false);
        labLang = Make<QLabel>(rgLang, "labLang", "Please select a default Language :");
        cmbLang = Make<QComboBox>(rgLang, "cmbLang");
        PageControl1->addTab(tsGeneral, QStringLiteral("General"));
        tsConnection = Make<QWidget>(nullptr, "tsConnection");
        rgProxySettings = Make<QGroupBox>(tsConnection, "rgProxySettings", "Proxy Settings");
        labAddress = Make<QLabel>(rgProxySettings, "labAddress", "Address :");
        labPort = Make<QLabel>(rgProxySettings, "labPort", "Port :");
        labUserName = Make<QLabel>(rgProxySettings, "labUserName", "User name :");
        labPassword = Make<QLabel>(rgProxySettings, "labPassword", "Password :");
        rbNoProxy = Make<QRadioButton>(rgProxySettings, "rbNoProxy", "No Proxy (direct connection)");
        rbManuallyProxy =
            Make<QRadioButton>(rgProxySettings, "rbManuallyProxy", "Manually enter proxy settings");
        // Reached only through their parent, so no members hold them. They have no caption, and
        // the expected keys name none of them.
        for (const char* name : {"edtAddress", "edtPort", "edtUserName", "edtPassword"})
            Make<QLineEdit>(rgProxySettings, name);
        PageControl1->addTab(tsConnection, QStringLiteral("Connection"));
        btnOk = Make<QPushButton>(this, "btnOk", "&OK");
        btnDefault = Make<QPushButton>(this, "btnDefault", "Default");
    }

    // Plain pointers, as each widget belongs to its parent and goes with the form.
    QTabWidget* PageControl1;
    QWidget *tsGeneral, *tsConnection;
    QCheckBox *chkAutoCopy, *chkAutoPaste;
    QGroupBox *rgLang, *rgProxySettings;
    QLabel *labLang, *labAddress, *labPort, *labUserName, *labPassword;
    QComboBox* cmbLang;
    QRadioButton *rbNoProxy, *rbManuallyProxy;
    QPushButton *btnOk, *btnDefault;
};

// A form with the controls that have texts of their own, and what a pass must pass over.
class TfrmViews : public QDialog {
    Q_OBJECT
public:
    TfrmViews() {
        setObjectName(QStringLiteral("frmViews"));
        lvFiles = Make<ListView>(this, "lvFiles");
        lvFiles->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        new QTreeWidgetItem(lvFiles, {QStringLiteral("a.txt"), QStringLiteral("1 KB")});
        // Has no second text, so the list gives an ItemCaption[1] but no SubItem[1] key, while
        // a.txt gives both an item and a sub-item key.
        new QTreeWidgetItem(lvFiles, {QStringLiteral("b.txt")});
        lvFiles->setToolTip(QStringLiteral("files"));
        tvTree = Make<QTreeWidget>(this, "tvTree");
        tvTree->setToolTip(QStringLiteral("tree"));
        // The nodes are numbered through the whole tree, children before the next sibling: Root 0,
        // Child 1, Grandchild 2, Second 3. Moving a node changes the meaning of the
        // tvTree_ItemText keys used below.
        auto* root = new QTreeWidgetItem(tvTree, {QStringLiteral("Root")});
        auto* child = new QTreeWidgetItem(root, {QStringLiteral("Child")});
        new QTreeWidgetItem(child, {QStringLiteral("Grandchild")});
        new QTreeWidgetItem(tvTree, {QStringLiteral("Second")});
        hcHead = new QHeaderView(Qt::Horizontal, this);
        hcHead->setObjectName(QStringLiteral("hcHead"));
        // A bare header has no sections until it gets a model. Two columns give the two
        // SectionsText keys, and the header owns the model.
        auto* model = new QStandardItemModel(0, 2, hcHead);
        model->setHorizontalHeaderLabels({QStringLiteral("First"), QStringLiteral("Last")});
        hcHead->setModel(model);
        dgGrid = Make<QTableWidget>(this, "dgGrid");
        dgGrid->setColumnCount(2);
        dgGrid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
        auto* action = new QAction(QStringLiteral("Open"), this);
        action->setObjectName(QStringLiteral("actOpen"));
        // Gives the action a text that a pass could pick up, so that passing it over shows in the
        // keys.
        action->setToolTip(QStringLiteral("open"));
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("tmrTick"));
        fraInner = Make<Frame>(this, "fraInner");
        fraInner->setToolTip(QStringLiteral("frame"));
        // Owned by the frame and not by the form directly. A pass of the form writes
        // fraInner_ToolTip but no labInner_ToolTip; a component owned by the frame does reach the
        // label.
        labInner = Make<QLabel>(fraInner, "labInner", "Inner");
        labInner->setToolTip(QStringLiteral("inner"));
    }

    ListView* lvFiles;
    QTreeWidget* tvTree;
    QHeaderView* hcHead;
    QTableWidget* dgGrid;
    Frame* fraInner;
    QLabel* labInner;
};

// Counts the passes it runs.
class CountingFormLangRes : public TsmlFormLangRes {
public:
    using TsmlFormLangRes::TsmlFormLangRes;
    void Translate() override {
        // Counted before the base class runs, so a pass that ends in an exception counts as well.
        ++passes;
        TsmlFormLangRes::Translate();
    }
    int passes = 0;
};

using Setter = std::function<void(TsmlFormLangRes&)>;
// Lets a data row carry a function, which QFETCH then hands to the test.
Q_DECLARE_METATYPE(Setter)

class TestFormLangRes : public QObject {
    Q_OBJECT

private:
    // The options dialog's own language component, as its form description sets it, but
    // writing missing keys.
    static TsmlFormLangRes* AddOptionsComponent(QWidget* form, const QString& langFileName) {
        // The form owns the component and deletes it, so the tests keep no more than a plain
        // pointer.
        auto* res = new TsmlFormLangRes(form);
        res->setObjectName(QStringLiteral("smlFormLangRes1"));
        // None of these setters starts a pass, because Active is still off; the file does not
        // exist after this call. The caller can go on changing switches until it calls
        // setActive(true).
        res->setLangFileName(langFileName);
        res->setIgnoreEmptyString(true);
        res->setAutoCreateMode(true);
        res->setAddBracket(false);
        res->setStringProperties({QStringLiteral("Caption")});
        res->setStringsProperties({QStringLiteral("Tabs")});
        // No control of TfrmOptions has this name, so by itself the entry leaves nothing out.
        res->setIgnoreControls({QStringLiteral("rbTransNo2")});
        res->setIgnoreFormCaption(true);
        res->setIncludeListViewItems(false);
        res->setIncludeListViewHead(true);
        res->setIncludeTreeViewItems(false);
        return res;
    }

private slots:
    void emptyFileGetsTheDialogsKeysInPassOrder() {
        LangFiles files;
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        auto* msg = new TsmlMsgLangRes(&form);
        msg->setObjectName(QStringLiteral("smlMsgLangRes1"));
        msg->setLangFileName(files.relativeName());
        // Both components share one file. With auto-create off the message component writes
        // nothing, so strInfomation is missing from the expected entries.
        msg->setAutoCreateMode(false);
        msg->setMsgList({QStringLiteral("strInfomation=Information")});
        QVERIFY(!files.exists());

        res->setActive(true);
        msg->setActive(true);

        // The three font keys come first, then the controls in the order they were made. The
        // window title has no entry because of setIgnoreFormCaption(true), and PageControl1,
        // cmbLang and the line edits have no caption to write.
        const QStringList expected = {"frmOptions_FontName=Tahoma",
                                      "frmOptions_FontSize=9",
                                      "frmOptions_FontCharset=0",
                                      "tsGeneral_Caption=General",
                                      "chkAutoCopy_Caption=Auto copy to clipboard in target language.",
                                      "chkAutoPaste_Caption=Auto paste from clipboard in source language.",
                                      "rgLang_Caption=Infterface language setting",
                                      "labLang_Caption=Please select a default Language :",
                                      "tsConnection_Caption=Connection",
                                      "rgProxySettings_Caption=Proxy Settings",
                                      "labAddress_Caption=Address :",
                                      "labPort_Caption=Port :",
                                      "labUserName_Caption=User name :",
                                      "labPassword_Caption=Password :",
                                      "rbNoProxy_Caption=No Proxy (direct connection)",
                                      "rbManuallyProxy_Caption=Manually enter proxy settings",
                                      "btnOk_Caption=&OK",
                                      "btnDefault_Caption=Default"};
        QCOMPARE(files.entries(), expected);
        QVERIFY(files.read().startsWith(QLatin1String("[TfrmOptions]")));
        // Only the file name is given back, although a relative path with folders was assigned.
        QCOMPARE(res->LangFileName(), QStringLiteral("English.ini"));
    }

    void everyCaptionKindIsRead() {
        LangFiles files;
        files.write("[TfrmOptions]\ntsGeneral_Caption=Allgemein\nchkAutoCopy_Caption=Kopieren\n"
                    "rgProxySettings_Caption=Proxy\nlabPort_Caption=Anschluss\nrbNoProxy_Caption=Direkt\n"
                    "btnOk_Caption=<Gut>\nfrmOptions_Caption=Optionen\n");
        TfrmOptions form;
        AddOptionsComponent(&form, files.relativeName())->setActive(true);
        // A page has no caption property of its own in Qt; its Caption is the text of its tab in
        // the tab widget that holds it.
        QCOMPARE(form.PageControl1->tabText(0), QStringLiteral("Allgemein"));
        QCOMPARE(form.chkAutoCopy->text(), QStringLiteral("Kopieren"));
        QCOMPARE(form.rgProxySettings->title(), QStringLiteral("Proxy"));
        QCOMPARE(form.labPort->text(), QStringLiteral("Anschluss"));
        QCOMPARE(form.rbNoProxy->text(), QStringLiteral("Direkt"));
        QCOMPARE(form.btnOk->text(), QStringLiteral("Gut"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Options")); // the form's caption is left out
        // The file has no value for this page, so its text stays as the form set it.
        QCOMPARE(form.PageControl1->tabText(1), QStringLiteral("Connection"));
    }

    void valuesAreDecoded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("brackets") << "<Ok>"
                                  << "Ok";
        // The brackets are what tells an empty text from a missing one: <> clears the button,
        // while a key with nothing behind the equals sign leaves &OK standing, as the row "empty
        // value is missing" shows.
        QTest::newRow("empty brackets set the empty text") << "<>"
                                                           << "";
        // One character goes from each end and the inside is not looked at: <a>b> loses its first
        // and last character and gives a>b.
        QTest::newRow("only the outer pair goes") << "<a>b>"
                                                  << "a>b";
        QTest::newRow("empty value is missing") << ""
                                                << "&OK";
        // Brackets count only as a pair. With just one of them, at either end, the value is taken
        // as it stands.
        QTest::newRow("leading bracket only") << "<Ok"
                                              << "<Ok";
        QTest::newRow("trailing bracket only") << "Ok>"
                                               << "Ok>";
        QTest::newRow("a lone bracket") << "<"
                                        << "<";
        QTest::newRow("plain") << "Accept"
                               << "Accept";
    }

    void valuesAreDecoded() {
        QFETCH(QString, value);
        QFETCH(QString, caption);
        LangFiles files;
        const QString text = "[TfrmOptions]\nbtnOk_Caption=" + value + "\n";
        files.write(text);
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        // With auto-create on, the pass would add keys for all the other controls, and the file
        // could not be compared with its old text below.
        res->setAutoCreateMode(false);
        res->setActive(true);
        QCOMPARE(form.btnOk->text(), caption);
        QCOMPARE(files.read(), text);
    }

    void autoCreateWritesWhatIsMissing_data() {
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<bool>("addBracket");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("plain") << false << false << QStringList{"btnOk_Caption=Open", "btnDefault_Caption="};
        // With brackets the empty text is written as <>, which a later pass reads as a text.
        // Without them the key stays bare, which a later pass takes for missing.
        QTest::newRow("brackets") << false << true
                                  << QStringList{"btnOk_Caption=<Open>", "btnDefault_Caption=<>"};
        // The empty caption of btnDefault gets no entry at all here.
        QTest::newRow("ignore empty") << true << false << QStringList{"btnOk_Caption=Open"};
    }

    // Only the two buttons are looked at; the file's value is read back by the next pass.
    void autoCreateWritesWhatIsMissing() {
        QFETCH(bool, ignoreEmpty);
        QFETCH(bool, addBracket);
        QFETCH(QStringList, entries);
        LangFiles files;
        TfrmOptions form;
        form.btnOk->setText(QStringLiteral("Open"));
        form.btnDefault->setText(QString());
        auto* res = AddOptionsComponent(&form, files.relativeName());
        res->setIgnoreEmptyString(ignoreEmpty);
        res->setAddBracket(addBracket);
        res->setStringProperties({QStringLiteral("Caption")});
        res->setIgnoreFormCaption(true);
        // Leaves out everything but the two buttons, so that nothing but their entries can follow
        // the font keys. The names go into the component's own list one by one, which is harmless
        // while Active is off.
        for (QObject* component : ComponentModel::OwnedComponents(&form))
            if (component != form.btnOk && component != form.btnDefault)
                res->IgnoreControls().add(component->objectName());
        res->setActive(true);
        // Skips the three font keys, which are written whatever IgnoreControls holds.
        QCOMPARE(files.entries().mid(3), entries);
        form.btnOk->setText(QStringLiteral("changed"));
        // Active is already true, yet assigning it again runs another pass. That pass puts the
        // file's value back over "changed", strips the brackets in the <Open> row, and must not
        // write any entry a second time.
        res->setActive(true);
        QCOMPARE(form.btnOk->text(), QStringLiteral("Open"));
        QCOMPARE(files.entries().mid(3), entries);
    }

    void fontKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("charsetSet");
        QTest::addColumn<QStringList>("entries");
        // What the form itself has; these entries appear wherever the file's values count as
        // missing.
        const QStringList written = {"frmOptions_FontName=Tahoma", "frmOptions_FontSize=9",
                                     "frmOptions_FontCharset=0"};
        QTest::newRow("all missing") << ""
                                     << ""
                                     << ""
                                     << "Tahoma" << 9 << 0 << written;
        // $C is hexadecimal 12. The file keeps the spelling $C, because a value that was found is
        // not written again.
        QTest::newRow("dollar hex, charset 178")
            << "Arial"
            << "$C"
            << "178"
            << "Arial" << 12 << 178
            << QStringList{"frmOptions_FontName=Arial", "frmOptions_FontSize=$C",
                           "frmOptions_FontCharset=178"};
        // 0x10 is 16. 0X1B2 is 434, and its low 8 bits are 434 - 256 = 178. The brackets around
        // the face are stripped for the font but stay in the file.
        QTest::newRow("0x hex, charset low 8 bits")
            << "<Arial>"
            << "0x10"
            << "0X1B2"
            << "Arial" << 16 << 178
            << QStringList{"frmOptions_FontName=<Arial>", "frmOptions_FontSize=0x10",
                           "frmOptions_FontCharset=0X1B2"};
        // Neither value is usable, so both count as missing and the form's own 9 and 0 are written
        // in their place.
        QTest::newRow("size 0 and charset -1 are missing") << ""
                                                           << "0"
                                                           << "-1"
                                                           << "Tahoma" << 9 << 0 << written;
        // A number has to be valid as a whole: 12pt is not read as 12, and a dollar sign without
        // digits is no number.
        QTest::newRow("no numbers are missing") << ""
                                                << "12pt"
                                                << "$"
                                                << "Tahoma" << 9 << 0 << written;
        // The brackets make this a value that is present, so the entry is left alone, but an empty
        // face is not applied and Tahoma stays.
        QTest::newRow("empty face keeps the face")
            << "<>"
            << ""
            << ""
            << "Tahoma" << 9 << 0
            << QStringList{"frmOptions_FontName=<>", "frmOptions_FontSize=9", "frmOptions_FontCharset=0"};
    }

    void fontKeys() {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, charset);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(int, charsetSet);
        QFETCH(QStringList, entries);
        LangFiles files;
        files.write("[TfrmOptions]\nfrmOptions_FontName=" + name + "\nfrmOptions_FontSize=" + size +
                    "\nfrmOptions_FontCharset=" + charset + "\n");
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        res->setIgnoreControls({});
        // With no properties listed the pass touches only the font keys, so the whole file can be
        // compared below.
        res->setStringProperties({});
        res->setActive(true);
        // QFont gives back the family that was asked for, so the test does not depend on Tahoma or
        // Arial being installed.
        QCOMPARE(form.font().family(), family);
        QCOMPARE(form.font().pointSize(), pointSize);
        // QFont has no charset, so the value is kept and read through ComponentModel.
        QCOMPARE(ComponentModel::FontCharset(&form), charsetSet);
        QCOMPARE(files.entries(), entries);
    }

    void langFileNameIsBehindTheProgramFolder_data() {
        QTest::addColumn<QString>("subFolder");
        QTest::newRow("plain name") << "";
        QTest::newRow("with a folder part") << "sub/";
    }

    void langFileNameIsBehindTheProgramFolder() {
        QFETCH(QString, subFolder);
        LangFiles files;
        files.write("[TfrmOptions]\nbtnOk_Caption=Fine\n", subFolder + "English.ini");
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName(subFolder + "English.ini"));
        // The getter drops the folder part in the second row too, while the pass below still reads
        // the file inside "sub".
        QCOMPARE(res->LangFileName(), QStringLiteral("English.ini"));
        res->setAutoCreateMode(false);
        res->setActive(true);
        QCOMPARE(form.btnOk->text(), QStringLiteral("Fine"));
    }

    void emptyLangFileNameIsTheProgramFolder() {
        TfrmOptions form;
        // With no name the path is the program folder itself. Reading it as a file yields nothing
        // and the texts stay; writing to it has to fail.
        auto* res = AddOptionsComponent(&form, QString());
        QCOMPARE(res->LangFileName(), QString());
        res->setAutoCreateMode(false);
        res->setActive(true);
        QCOMPARE(form.btnOk->text(), QStringLiteral("&OK"));
        try {
            // Active is on, so this setter starts a pass at once, and the first missing key leads
            // to the write that throws. QFAIL is reached only when no exception came.
            res->setAutoCreateMode(true);
            QFAIL("a write into the program folder itself succeeded");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), "Unable to write to " + Application::ExeFolder());
        }
    }

    // A full path lands behind the program folder, where no such folder exists.
    void fullPathIsNotUsedAsItStands() {
        LangFiles files;
        files.write("[TfrmOptions]\nbtnOk_Caption=Fine\n");
        TfrmOptions form;
        // The path is absolute, yet the program folder is still put in front of it, as the error
        // message below spells out. Reading a file that is not there is no error: the first pass
        // only leaves the texts alone.
        auto* res = AddOptionsComponent(&form, files.path());
        res->setAutoCreateMode(false);
        res->setActive(true);
        QCOMPARE(form.btnOk->text(), QStringLiteral("&OK"));
        try {
            res->setAutoCreateMode(true);
            QFAIL("a write behind the program folder succeeded");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), "Unable to write to " + Application::ExeFolder() + files.path());
        }
        // The real file was neither read nor added to, although its full path had been given.
        QCOMPARE(files.entries(), QStringList{"btnOk_Caption=Fine"});
    }

    // Before LangFileName is assigned the bare name resolves against the current folder.
    void defaultNameIsDefLangInTheCurrentFolder() {
        LangFiles files;
        files.write("[TfrmOptions]\nbtnOk_Caption=Default file\n", "DefLang.ini");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(files.path(QString())));
        TfrmOptions form;
        // Built by hand because AddOptionsComponent() assigns a file name, and this test needs the
        // name the constructor leaves.
        auto* res = new TsmlFormLangRes(&form);
        QCOMPARE(res->LangFileName(), QStringLiteral("DefLang.ini"));
        res->setAutoCreateMode(false);
        res->setActive(true);
        // The current folder belongs to the whole process. It is put back before the last check,
        // because a failing QCOMPARE leaves the function at once and later tests would run inside
        // a deleted folder.
        QDir::setCurrent(before);
        QCOMPARE(form.btnOk->text(), QStringLiteral("Default file"));
    }

    void ignoreFormCaptionMatchesCaptionExactly_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("formKeyWritten");
        QTest::newRow("Caption is left out") << "Caption" << false;
        // The property is found whatever its case, so btnOk_caption is written in this row. The
        // exemption for the form's own caption needs the exact word, so frmOptions_caption is
        // written as well.
        QTest::newRow("caption is not Caption") << "caption" << true;
    }

    void ignoreFormCaptionMatchesCaptionExactly() {
        QFETCH(QString, line);
        QFETCH(bool, formKeyWritten);
        LangFiles files;
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        res->setStringProperties({line});
        res->setActive(true);
        QCOMPARE(files.keys().contains("frmOptions_" + line), formKeyWritten);
        QVERIFY(files.keys().contains("btnOk_" + line));
    }

    void ignoreControlsComparesCase_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("translated");
        QTest::newRow("same name") << "btnOk" << false;
        // btnok does not match btnOk, so the button is not left out and takes its text from the
        // file.
        QTest::newRow("other case") << "btnok" << true;
    }

    void ignoreControlsComparesCase() {
        QFETCH(QString, line);
        QFETCH(bool, translated);
        LangFiles files;
        files.write("[TfrmOptions]\nbtnOk_Caption=Fine\n");
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        // Replaces the whole list, so the line that AddOptionsComponent() set has to be given
        // again.
        res->setIgnoreControls({QStringLiteral("rbTransNo2"), line});
        res->setAutoCreateMode(false);
        res->setActive(true);
        QCOMPARE(form.btnOk->text() == QLatin1String("Fine"), translated);
    }

    void viewsAreVisitedBySwitches_data() {
        QTest::addColumn<bool>("head");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("tree");
        QTest::addColumn<QStringList>("keys");
        const QStringList header = {"hcHead_SectionsText[0]", "hcHead_SectionsText[1]"};
        const QStringList grid = {"dgGrid_ColumnsCaption[0]", "dgGrid_ColumnsCaption[1]"};
        const QStringList frame = {"fraInner_ToolTip"};
        const QStringList columns = {"lvFiles_ColumnCaption[0]", "lvFiles_ColumnCaption[1]"};
        // The sub-items of a row come right after that row and before the next one. The first
        // index is the row and the second the sub-item, so a.txt's size is SubItem[0]Caption[0].
        const QStringList items = {"lvFiles_ItemCaption[0]", "lvFiles_SubItem[0]Caption[0]",
                                   "lvFiles_ItemCaption[1]"};
        const QStringList nodes = {"tvTree_ItemText[0]", "tvTree_ItemText[1]", "tvTree_ItemText[2]",
                                   "tvTree_ItemText[3]"};
        // The two views differ when their switches are off: the tree view falls back to its listed
        // properties, here the tool tip, while the list view adds no key at all.
        QTest::newRow("all off: the tree view gets its properties")
            << false << false << false << QStringList{"tvTree_ToolTip"} + header + grid + frame;
        // Visiting the nodes replaces the tree's tool tip and does not come on top of it:
        // tvTree_ToolTip is absent from this row.
        QTest::newRow("all on") << true << true << true << columns + items + nodes + header + grid + frame;
        QTest::newRow("list view head only")
            << true << false << false << columns + QStringList{"tvTree_ToolTip"} + header + grid + frame;
    }

    // A list view never gets its listed properties; timers, actions and the frame's contents
    // are passed over.
    void viewsAreVisitedBySwitches() {
        QFETCH(bool, head);
        QFETCH(bool, items);
        QFETCH(bool, tree);
        QFETCH(QStringList, keys);
        LangFiles files;
        TfrmViews form;
        auto* res = new TsmlFormLangRes(&form);
        res->setLangFileName(files.relativeName());
        // Keeps widgets without a tool tip from adding bare keys to the list that is compared.
        res->setIgnoreEmptyString(true);
        res->setStringProperties({QStringLiteral("ToolTip")});
        res->setIncludeListViewHead(head);
        res->setIncludeListViewItems(items);
        res->setIncludeTreeViewItems(tree);
        res->setActive(true);
        QCOMPARE(files.keys().mid(3), keys);
    }

    void viewTextsAreRead() {
        LangFiles files;
        // The literal is split after \x9F because the next letter, e, is itself a hexadecimal
        // digit and would be read as part of the escape. The bytes are UTF-8, the encoding in
        // which LangFiles writes.
        files.write("[TfrmViews]\nlvFiles_ColumnCaption[1]=Gr\xC3\xB6\xC3\x9F"
                    "e\nlvFiles_ItemCaption[1]=b.doc\n"
                    "lvFiles_SubItem[0]Caption[0]=<2 KB>\ntvTree_ItemText[2]=Enkel\n"
                    "hcHead_SectionsText[1]=Ende\ndgGrid_ColumnsCaption[0]=Schl\xC3\xBCssel\n");
        TfrmViews form;
        auto* res = new TsmlFormLangRes(&form);
        res->setLangFileName(files.relativeName());
        res->setAutoCreateMode(false);
        res->setIncludeListViewHead(true);
        res->setIncludeListViewItems(true);
        res->setIncludeTreeViewItems(true);
        res->setActive(true);
        QCOMPARE(form.lvFiles->headerItem()->text(1), QStringLiteral("Größe"));
        QCOMPARE(form.lvFiles->topLevelItem(1)->text(0), QStringLiteral("b.doc"));
        // Sub-item 0 is the second column of the list, hence text(1).
        QCOMPARE(form.lvFiles->topLevelItem(0)->text(1), QStringLiteral("2 KB"));
        QCOMPARE(form.tvTree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Enkel"));
        QCOMPARE(form.hcHead->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ende"));
        QCOMPARE(form.dgGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Schlüssel"));
        // Column 0 has no key in the file and keeps its text.
        QCOMPARE(form.lvFiles->headerItem()->text(0), QStringLiteral("Name"));
    }

    // The frame's own component visits what the frame holds, in the frame's class section.
    void frameOwnsItsContents() {
        LangFiles files;
        TfrmViews form;
        // The frame is the owner here, so its class name heads the section and its children are
        // what the pass visits.
        auto* res = new TsmlFormLangRes(form.fraInner);
        res->setLangFileName(files.relativeName());
        res->setStringProperties({QStringLiteral("Caption")});
        res->setActive(true);
        QVERIFY(files.read().startsWith(QLatin1String("[Frame]")));
        QCOMPARE(files.keys().mid(3), QStringList{"labInner_Caption"});
    }

    void dataModuleOwnerMakesPassesEmpty() {
        LangFiles files;
        DataModule module;
        auto* res = new TsmlFormLangRes(&module);
        res->setLangFileName(files.relativeName());
        // Auto-create is on from the start, as viewsAreVisitedBySwitches() also relies on, so a
        // missing file shows that this pass visited nothing, not even the font.
        res->setActive(true);
        QVERIFY(!files.exists());
    }

    void ownerMustBeFormDataModuleOrFrame_data() {
        QTest::addColumn<bool>("plainObject");
        QTest::newRow("plain QObject") << true;
        QTest::newRow("no owner") << false;
    }

    void ownerMustBeFormDataModuleOrFrame() {
        QFETCH(bool, plainObject);
        QObject object;
        try {
            TsmlFormLangRes res(plainObject ? &object : nullptr);
            QFAIL("constructed without a valid owner");
        } catch (const AppException& error) {
            QCOMPARE(error.message(), QStringLiteral("Owner must be a Form or a DataModule!"));
        }
        // When the constructor throws, the finished QObject base is destroyed again, and that
        // takes the component off its owner's list of children.
        QVERIFY(object.children().isEmpty());
    }

    void assignmentsStartPasses_data() {
        QTest::addColumn<Setter>("assign");
        QTest::addColumn<int>("passes");
        // The only setting here, besides turning Active off, that starts no pass.
        QTest::newRow("AddBracket") << Setter([](TsmlFormLangRes& r) { r.setAddBracket(true); }) << 0;
        // Assigning the value it already has still starts a pass, so callers cannot count on an
        // unchanged setting being free of cost.
        QTest::newRow("IgnoreEmptyString unchanged")
            << Setter([](TsmlFormLangRes& r) { r.setIgnoreEmptyString(r.IgnoreEmptyString()); }) << 1;
        QTest::newRow("AutoCreateMode")
            << Setter([](TsmlFormLangRes& r) { r.setAutoCreateMode(false); }) << 1;
        QTest::newRow("Active true again") << Setter([](TsmlFormLangRes& r) { r.setActive(true); }) << 1;
        QTest::newRow("Active false") << Setter([](TsmlFormLangRes& r) { r.setActive(false); }) << 0;
        QTest::newRow("IncludeListViewHead unchanged")
            << Setter([](TsmlFormLangRes& r) { r.setIncludeListViewHead(r.IncludeListViewHead()); }) << 1;
        QTest::newRow("IncludeListViewItems")
            << Setter([](TsmlFormLangRes& r) { r.setIncludeListViewItems(true); }) << 1;
        QTest::newRow("IncludeTreeViewItems")
            << Setter([](TsmlFormLangRes& r) { r.setIncludeTreeViewItems(true); }) << 1;
        QTest::newRow("IgnoreFormCaption")
            << Setter([](TsmlFormLangRes& r) { r.setIgnoreFormCaption(true); }) << 1;
        // A change made in the list itself starts a pass too, without any setter of the component
        // being called.
        QTest::newRow("StringProperties line added")
            << Setter([](TsmlFormLangRes& r) { r.StringProperties().add(QStringLiteral("Hint")); }) << 1;
        QTest::newRow("StringsProperties line replaced")
            << Setter([](TsmlFormLangRes& r) { r.StringsProperties().replace(0, QStringLiteral("Lines")); })
            << 1;
        // Needs the single line that assignmentsStartPasses() puts into IgnoreControls.
        QTest::newRow("IgnoreControls line removed")
            << Setter([](TsmlFormLangRes& r) { r.IgnoreControls().removeAt(0); }) << 1;
        QTest::newRow("StringProperties assigned")
            << Setter([](TsmlFormLangRes& r) { r.setStringProperties({QStringLiteral("Caption")}); }) << 1;
    }

    void assignmentsStartPasses() {
        QFETCH(Setter, assign);
        QFETCH(int, passes);
        LangFiles files;
        files.write("[TfrmOptions]\nbtnOk_Caption=One\n");
        TfrmOptions form;
        // On the stack and owned by the form at once. It must be declared after the form, so that
        // it is destroyed first and takes itself off the form's children; otherwise the form would
        // delete it.
        CountingFormLangRes res(&form);
        res.setLangFileName(files.relativeName());
        res.setAutoCreateMode(false);
        res.setIgnoreControls({QStringLiteral("rbTransNo2")});
        // All setters so far ran with Active off and started nothing.
        QCOMPARE(res.passes, 0);
        res.setActive(true);
        QCOMPARE(form.btnOk->text(), QStringLiteral("One"));
        // Changed between the two passes, so the button's text tells on its own whether the
        // assignment read the file again. The counter is then cleared of the first pass.
        files.write("[TfrmOptions]\nbtnOk_Caption=Two\n");
        res.passes = 0;
        assign(res);
        QCOMPARE(res.passes, passes);
        QCOMPARE(form.btnOk->text(), passes ? QStringLiteral("Two") : QStringLiteral("One"));
    }

    void designStateStartsNoPass() {
        LangFiles files;
        TfrmOptions form;
        // Set on the form, the component's owner, and before the component exists. It holds back
        // both the pass of setActive(true) and the one that a change of a list would start.
        ComponentModel::SetDesigning(&form, true);
        auto* res = AddOptionsComponent(&form, files.relativeName());
        res->setActive(true);
        res->StringProperties().add(QStringLiteral("Hint"));
        QVERIFY(!files.exists());
    }

    // A failing write ends the pass; what the pass set before it stays.
    void failingWriteEndsThePass() {
        LangFiles files;
        // The font and tsGeneral have values, so the first missing key is chkAutoCopy_Caption and
        // the pass gets that far before it must write. chkAutoPaste comes after it and keeps its
        // own text, although the file has one for it.
        files.write(
            "[TfrmOptions]\nfrmOptions_FontName=Tahoma\nfrmOptions_FontSize=9\nfrmOptions_FontCharset=0\n"
            "tsGeneral_Caption=Allgemein\nchkAutoPaste_Caption=Einf\xC3\xBCgen\n");
        QVERIFY(QFile::setPermissions(files.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        try {
            res->setActive(true);
            QFAIL("the write into a read-only file succeeded");
        } catch (const AppException& error) {
            QCOMPARE(error.message(),
                     "Unable to write to " + Application::ExeFolder() + files.relativeName());
        }
        QCOMPARE(form.PageControl1->tabText(0), QStringLiteral("Allgemein"));
        QCOMPARE(form.chkAutoPaste->text(), QStringLiteral("Auto paste from clipboard in source language."));
        // Active is set before the pass runs and is not taken back when the pass throws.
        QVERIFY(res->Active());
    }

    void writeStoppedPartWayLeavesTheFile_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("replacing write") << false;
        QTest::newRow("in-place write, the folder read-only") << true;
    }

    // The pass's first write stops part-way at a file size limit, as on a full disk: the language
    // file stays byte for byte as it was, and the error names it and the cause.
    void writeStoppedPartWayLeavesTheFile() {
        QFETCH(bool, inPlace);
        LangFiles files;
        const QByteArray before("[TfrmOptions]\ntsGeneral_Caption=Allgemein\n");
        files.write(QString::fromUtf8(before));
        const QString folder = QFileInfo(files.path()).path();
        // Without write permission on the folder no new file can be made beside the old one, so
        // the language file itself has to be written and then restored after the failure.
        if (inPlace)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        TfrmOptions form;
        auto* res = AddOptionsComponent(&form, files.relativeName());
        // The old text is 42 bytes, so the limit is 50. The first missing entry,
        // frmOptions_FontName=Tahoma, has 26 characters and would make the file at least 68 bytes
        // long, so the write is cut off after it has begun.
        const QStringList outcome = RunUnderFileSizeLimit(before.size() + 8, [res] {
            try {
                res->setActive(true);
                return QStringList{"written"};
            } catch (const AppException& error) {
                return QStringList{error.message(), error.reason()};
            }
        });
        // Given back before the checks, as a failing one returns at once and the temporary folder
        // could then not be removed.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The first text is the message with the file's path, the second the system's words for
        // EFBIG, the error of a file grown past its limit.
        QCOMPARE(outcome,
                 QStringList({"Unable to write to " + Application::ExeFolder() + files.relativeName(),
                              QString::fromLocal8Bit(strerror(EFBIG))}));
        QCOMPARE(files.read().toUtf8(), before);
        // Hidden files are listed too, so a temporary file left behind by the stopped write would
        // show.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"English.ini"});
    }
};

// The forms are real widgets, so a full application object is needed and not the one without a
// GUI.
QTEST_MAIN(TestFormLangRes)
#include "test_form_lang_res.moc"
