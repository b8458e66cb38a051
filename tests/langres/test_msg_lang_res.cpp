/*
 * Drives TsmlMsgLangRes with language files written for each test and checks both sides of a pass:
 * the message lines it leaves in memory and the entries it leaves in the file. Each file holds one
 * section that bears the owner's class name, with one key=value entry per message. Setting the
 * object active starts a pass, so the tests set file name, modes and list first. Later changes to
 * the list start further passes, which a counting subclass makes visible.
 */
#include "LangFiles.h"
#include "core/AppException.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/DataModule.h"

#include <QDialog>
#include <QFile>
#include <QtTest>

namespace {

// Counts the passes it runs.
class CountingMsgLangRes : public TsmlMsgLangRes {
public:
    using TsmlMsgLangRes::TsmlMsgLangRes;
    // Counts before the base class runs, so a pass that ends in an exception is counted too.
    void Translate() override {
        ++passes;
        TsmlMsgLangRes::Translate();
    }
    int passes = 0;
};

} // namespace

class TestMsgLangRes : public QObject {
    Q_OBJECT

private slots:
    void linesAreTranslated_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("translated");
        QTest::newRow("value") << "strInfomation=Auskunft"
                               << "strInfomation=Information"
                               << "strInfomation=Auskunft";
        // The key is "a" and everything after the first = is its value: "b=c" is replaced as a
        // whole by X.
        QTest::newRow("name before the first =") << "a=X"
                                                 << "a=b=c"
                                                 << "a=X";
        QTest::newRow("brackets are dropped") << "msg=<Hello>"
                                              << "msg=Hi"
                                              << "msg=Hello";
        // Brackets around nothing count as no translation: msg=Hi stays, and is not turned into an
        // empty message.
        QTest::newRow("<> leaves the line") << "msg=<>"
                                            << "msg=Hi"
                                            << "msg=Hi";
        QTest::newRow("missing leaves the line") << "other=X"
                                                 << "msg=Hi"
                                                 << "msg=Hi";
        QTest::newRow("shared with a form key") << "btnOk_Caption=Gut"
                                                << "btnOk_Caption=&OK"
                                                << "btnOk_Caption=Gut";
    }

    void linesAreTranslated() {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(QString, translated);
        LangFiles files;
        // The owner below is a plain QDialog, so its entries are looked up under [QDialog].
        files.write("[QDialog]\n" + file + "\n");
        QDialog form;
        TsmlMsgLangRes res(&form);
        res.setLangFileName(files.relativeName());
        // Without this, the row whose key is missing would have its line added to the file, and
        // the check that the file is unchanged would fail.
        res.setAutoCreateMode(false);
        res.setMsgList({line});
        res.setActive(true);
        QCOMPARE(res.MsgList().lines(), QStringList{translated});
        QCOMPARE(files.entries(), QStringList{file});
    }

    void missingMessagesAreWritten_data() {
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<bool>("addBracket");
        QTest::addColumn<QStringList>("entries");
        // For strInfo=a=b the value a=b is written in full. An empty value gives strEmpty= or
        // strEmpty=<>, or no entry at all when empty strings are ignored.
        QTest::newRow("plain") << false << false << QStringList{"strInfo=a=b", "strEmpty="};
        QTest::newRow("brackets") << false << true << QStringList{"strInfo=<a=b>", "strEmpty=<>"};
        QTest::newRow("ignore empty") << true << false << QStringList{"strInfo=a=b"};
    }

    // A data module will do as owner; the lines stay as they were.
    void missingMessagesAreWritten() {
        QFETCH(bool, ignoreEmpty);
        QFETCH(bool, addBracket);
        QFETCH(QStringList, entries);
        LangFiles files;
        DataModule module;
        TsmlMsgLangRes res(&module);
        res.setLangFileName(files.relativeName());
        res.setIgnoreEmptyString(ignoreEmpty);
        res.setAddBracket(addBracket);
        const QStringList lines = {"strInfo=a=b", "strEmpty="};
        res.setMsgList(lines);
        res.setActive(true);
        QVERIFY(files.read().startsWith(QLatin1String("[DataModule]")));
        QCOMPARE(files.entries(), entries);
        QCOMPARE(res.MsgList().lines(), lines);
    }

    void addingALineRunsOnePass() {
        LangFiles files;
        files.write("[QDialog]\none=Eins\ntwo=<Zwei>\n");
        QDialog form;
        CountingMsgLangRes res(&form);
        res.setLangFileName(files.relativeName());
        res.setAutoCreateMode(false);
        res.MsgList().add(QStringLiteral("one=1"));
        // An inactive object takes new lines without a pass; the pass comes with setActive.
        QCOMPARE(res.passes, 0);
        res.setActive(true);
        QCOMPARE(res.passes, 1);
        res.MsgList().add(QStringLiteral("two=2"));
        // The pass itself rewrites lines of the list it listens to. The count goes from 1 to 2 and
        // no further, so its own changes must not start another pass.
        QCOMPARE(res.passes, 2);
        QCOMPARE(res.MsgList().lines(), (QStringList{"one=Eins", "two=Zwei"}));
    }

    // The pass that fails still leaves the list reporting later changes.
    void failingWriteEndsThePass() {
        LangFiles files;
        files.write("[QDialog]\none=Eins\nthree=Drei\n");
        // Entries can still be read from the file, but adding one fails.
        QVERIFY(QFile::setPermissions(files.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QDialog form;
        CountingMsgLangRes res(&form);
        res.setLangFileName(files.relativeName());
        res.setMsgList({"one=1", "two=2", "three=3"});
        try {
            res.setActive(true);
            QFAIL("the write into a read-only file succeeded");
        } catch (const AppException& error) {
            QCOMPARE(error.message(),
                     "Unable to write to " + Application::ExeFolder() + files.relativeName());
        }
        // The lines are worked through in order: one is translated, two has no entry and its write
        // fails, and three is not reached, though the file holds Drei for it.
        QCOMPARE(res.MsgList().lines(), (QStringList{"one=Eins", "two=2", "three=3"}));
        // With creation off, the next pass skips the missing entry for two instead of failing on
        // it again, and so gets as far as three.
        res.setAutoCreateMode(false);
        res.passes = 0;
        res.MsgList().replace(1, QStringLiteral("two=zwei"));
        QCOMPARE(res.passes, 1);
        QCOMPARE(res.MsgList().lines(), (QStringList{"one=Eins", "two=zwei", "three=Drei"}));
    }

    void ownerMustBeFormDataModuleOrFrame() {
        // A bare QObject is none of the accepted owners, so the constructor itself throws.
        QObject object;
        QVERIFY_THROWS_EXCEPTION(AppException, TsmlMsgLangRes{&object});
    }
};

QTEST_MAIN(TestMsgLangRes)
#include "test_msg_lang_res.moc"
