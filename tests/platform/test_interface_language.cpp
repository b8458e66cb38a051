/*
 * Checks that choosing an interface language changes the whole running program: digits, text
 * direction, form layout, Qt's own button texts and fonts. Two language files are written to a
 * temporary folder in initTestCase, and the tests pass their paths to InterfaceLanguage::Choose,
 * which sets state shared by the process. cleanup therefore goes back to English after each test.
 * TfrmFixed is the form the layout and font tests observe: its label shows whether ApplyLanguage
 * reached it, its controls show how fixed positions are mirrored.
 */
#include "platform/FormStyle.h"
#include "platform/InterfaceFont.h"
#include "platform/InterfaceLanguage.h"
#include "platform/frm_Root.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Digits = InterfaceLanguage::Digits;

namespace {
// Ends with a newline and has no Fonts line, so a test can append its own "Fonts=..." and it still
// belongs to the [Language] section.
const QString ArabicHead =
    QStringLiteral("[Language]\nName=\u0627\u0644\u0639\u0631\u0628\u064a\u0629\n"
                   "Direction=RightToLeft\nDigits=ArabicIndic\nQtTranslation=qtbase_ar\n");
const QString EnglishHead =
    QStringLiteral("[Language]\nName=English\nDirection=LeftToRight\nDigits=Western\n");

// The widget belongs to its Qt parent, so nobody deletes it by hand. The place is relative to that
// parent, which matters for a control inside a group box.
template <class Widget> Widget* Make(QWidget* parent, const char* name, const QRect& place) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}
} // namespace

// A fixed-size form of fixed geometry, as a form description gives it; its label tells the
// language it was last told of.
class TfrmFixed : public TfrmRoot {
    Q_OBJECT
public:
    // The positions are given as read from the left, whatever language is in force. The form's
    // width of 400 and the group's width of 200 are the numbers from which the tests' mirrored
    // positions follow.
    TfrmFixed() {
        setObjectName(QStringLiteral("frmFixed"));
        setFixedSize(400, 150);
        group = Make<QGroupBox>(this, "GroupBox1", {10, 10, 200, 60});
        inner = Make<QPushButton>(group, "btnInner", {5, 20, 50, 25});
        button = Make<QPushButton>(this, "btnOk", {300, 100, 80, 25});
        told = Make<QLabel>(this, "labTold", {10, 100, 200, 14});
    }
    QGroupBox* group;
    QPushButton* inner;
    QPushButton* button;
    QLabel* told;

protected:
    // Writes to the label made in the constructor, so it must not be reached before that
    // constructor has run.
    void ApplyLanguage() override { told->setText(InterfaceLanguage::Current().name); }
};

class TestInterfaceLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void describesItself();
    void digitsShown_data();
    void digitsShown();
    void shortcutsStayLeftToRight();
    void openFormsChangeAtOnce();
    void fixedGeometryMirrored();
    void movedControlKeepsItsMove();
    void formMadeInArabicShowsMirrored();
    void qtTextsInArabic();
    void fontHasTheLanguagesLetters_data();
    void fontHasTheLanguagesLetters();
    void arabicLettersNoSmallerThanLatin();

private:
    QString write(const QString& name, const QString& text) const;
    QTemporaryDir m_dir;
    QString m_arabic;
    QString m_english;
};

// Truncating matters for Fonts.ini, which is written anew for each data row. The text is on disk
// when the caller gets the path, because the file closes as the function returns. The path comes
// back even if opening failed.
QString TestInterfaceLanguage::write(const QString& name, const QString& text) const {
    QFile file(m_dir.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    return file.fileName();
}

void TestInterfaceLanguage::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_arabic = write(QStringLiteral("Arabic.ini"),
                     ArabicHead + QStringLiteral("Fonts=Noto Sans Arabic, Noto Naskh Arabic, DejaVu Sans\n"));
    m_english = write(QStringLiteral("English.ini"), EnglishHead);
}

// Runs after each data row too. Tests that begin by expecting English or left-to-right behaviour
// count on it.
void TestInterfaceLanguage::cleanup() {
    InterfaceLanguage::Choose(m_english);
}

void TestInterfaceLanguage::describesItself() {
    const InterfaceLanguage::Description arabic = InterfaceLanguage::Read(m_arabic);
    QCOMPARE(arabic.name, QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"));
    QVERIFY(arabic.rightToLeft);
    QVERIFY(arabic.arabicIndicDigits);
    QCOMPARE(arabic.fonts, QStringList({QStringLiteral("Noto Sans Arabic"),
                                        QStringLiteral("Noto Naskh Arabic"), QStringLiteral("DejaVu Sans")}));
    // A file that does not exist is no error for Read: it yields an empty name, left-to-right and
    // Western digits.
    const InterfaceLanguage::Description missing = InterfaceLanguage::Read(m_dir.filePath("None.ini"));
    QVERIFY(missing.name.isEmpty() && !missing.rightToLeft && !missing.arabicIndicDigits);
}

// The digits column carries the enum as an int, which digitsShown casts back. Usual follows the
// language, while an explicit choice overrides it in either direction. Only digits are replaced, 2
// (U+0032) becoming U+0662 for instance; dashes, colon, space and the order of characters stay.
void TestInterfaceLanguage::digitsShown_data() {
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("number");
    const QString arabicDate = QStringLiteral("\u0662\u0660\u0662\u0667-\u0660\u0661-\u0660\u0662 "
                                              "\u0661\u0667:\u0660\u0663");
    const QString arabicNumber = QStringLiteral("\u0661\u0662\u0663\u0664\u0665");
    QTest::newRow("Arabic, its usual digits") << true << int(Digits::Usual) << arabicDate << arabicNumber;
    QTest::newRow("Arabic, Western chosen") << true << int(Digits::Western) << "2027-01-02 17:03"
                                            << "12345";
    QTest::newRow("English, its usual digits") << false << int(Digits::Usual) << "2027-01-02 17:03"
                                               << "12345";
    QTest::newRow("English, Arabic-Indic chosen")
        << false << int(Digits::ArabicIndic) << arabicDate << arabicNumber;
}

void TestInterfaceLanguage::digitsShown() {
    QFETCH(bool, arabic);
    QFETCH(int, digits);
    QFETCH(QString, shown);
    QFETCH(QString, number);
    InterfaceLanguage::Choose(arabic ? m_arabic : m_english, Digits(digits));
    QCOMPARE(InterfaceLanguage::Shown(QStringLiteral("2027-01-02 17:03")), shown);
    QCOMPARE(InterfaceLanguage::Number(12345), number);
    // What the settings store names the choice in Western letters and digits, and reads back.
    QCOMPARE(InterfaceLanguage::DigitsFromName(InterfaceLanguage::DigitsName(Digits(digits))),
             Digits(digits));
}

// Under a left-to-right language the text comes back unchanged. Under Arabic it is wrapped in
// U+2066 (left-to-right isolate) and U+2069 (pop directional isolate), without which the
// bidirectional algorithm could reorder the keys around the plus signs.
void TestInterfaceLanguage::shortcutsStayLeftToRight() {
    const QString keys = QStringLiteral("Ctrl+Shift+S");
    QCOMPARE(InterfaceLanguage::Isolated(keys), keys);
    InterfaceLanguage::Choose(m_arabic);
    QCOMPARE(InterfaceLanguage::Isolated(keys), QStringLiteral("\u2066Ctrl+Shift+S\u2069"));
}

void TestInterfaceLanguage::openFormsChangeAtOnce() {
    TfrmFixed first;
    TfrmFixed second;
    first.show();
    second.show();
    // Both forms must have been told by the time Choose returns; a change delivered through queued
    // events would fail the comparisons below.
    InterfaceLanguage::Choose(m_arabic);
    // No event loop ran in between.
    QCOMPARE(first.told->text(), InterfaceLanguage::Read(m_arabic).name);
    QCOMPARE(second.told->text(), InterfaceLanguage::Read(m_arabic).name);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QVERIFY(first.isRightToLeft() && second.button->isRightToLeft());
    InterfaceLanguage::Choose(m_english);
    QCOMPARE(first.told->text(), QStringLiteral("English"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// A control's mirrored x is its parent's width less its own x and width: 400 - 300 - 80 = 20 for
// the button, 400 - 10 - 200 = 190 for the group. The inner button is mirrored within its group,
// not the form: 200 - 5 - 50 = 145. Going back to English must restore the described positions
// exactly, with no drift.
void TestInterfaceLanguage::fixedGeometryMirrored() {
    TfrmFixed form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    InterfaceLanguage::Choose(m_arabic);
    QCOMPARE(form.button->geometry(), QRect(20, 100, 80, 25));
    QCOMPARE(form.group->geometry(), QRect(190, 10, 200, 60));
    QCOMPARE(form.inner->geometry(), QRect(145, 20, 50, 25));
    InterfaceLanguage::Choose(m_english);
    QCOMPARE(form.button->geometry(), QRect(300, 100, 80, 25));
    QCOMPARE(form.group->geometry(), QRect(10, 10, 200, 60));
    QCOMPARE(form.inner->geometry(), QRect(5, 20, 50, 25));
}

// A move made by the form's code while it reads from the right is read from the right.
void TestInterfaceLanguage::movedControlKeepsItsMove() {
    TfrmFixed form;
    form.show();
    InterfaceLanguage::Choose(m_arabic);
    form.button->move(40, 90);
    InterfaceLanguage::Choose(m_english);
    // The move to x = 40 counts as a mirrored position, so in English it becomes 400 - 40 - 80 =
    // 280. The new y of 90 is kept as it is.
    QCOMPARE(form.button->geometry(), QRect(280, 90, 80, 25));
}

// Here the language is chosen before the form exists, so no later change triggers the mirroring:
// it must be done by the time show returns.
void TestInterfaceLanguage::formMadeInArabicShowsMirrored() {
    InterfaceLanguage::Choose(m_arabic);
    TfrmFixed form;
    form.show();
    QCOMPARE(form.button->geometry(), QRect(20, 100, 80, 25));
    QCOMPARE(form.inner->geometry(), QRect(145, 20, 50, 25));
}

void TestInterfaceLanguage::qtTextsInArabic() {
    QVERIFY2(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ar.qm"),
             "Debian's qt6-translations-l10n is missing (scripts/deps.sh installs it)");
    // Each step builds a new button box, since the standard texts are looked up when the buttons
    // are made. The last box shows that the Arabic translation is gone again after the return to
    // English.
    QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    InterfaceLanguage::Choose(m_arabic);
    QDialogButtonBox arabic(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = arabic.button(QDialogButtonBox::Cancel)->text();
    // Only the script of the first letter is checked, so another wording in Qt's translation does
    // not break the test.
    QVERIFY2(!cancel.isEmpty() && cancel.at(0).script() == QChar::Script_Arabic, qPrintable(cancel));
    InterfaceLanguage::Choose(m_english);
    QDialogButtonBox again(QDialogButtonBox::Cancel);
    QCOMPARE(again.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

// Each row gives a Fonts list and the one family expected from it: the first that is installed.
// Families earlier in the list that the system lacks are skipped.
void TestInterfaceLanguage::fontHasTheLanguagesLetters_data() {
    QTest::addColumn<QString>("fonts");
    QTest::addColumn<QString>("family");
    QTest::newRow("the first one") << "Noto Sans Arabic, DejaVu Sans"
                                   << "Noto Sans Arabic";
    QTest::newRow("a missing family is passed over") << "No Such Family, Noto Naskh Arabic"
                                                     << "Noto Naskh Arabic";
    QTest::newRow("the last fallback") << "No Such Family, DejaVu Sans"
                                       << "DejaVu Sans";
}

void TestInterfaceLanguage::fontHasTheLanguagesLetters() {
    QFETCH(QString, fonts);
    QFETCH(QString, family);
    InterfaceLanguage::Choose(write(QStringLiteral("Fonts.ini"), ArabicHead + "Fonts=" + fonts + "\n"));
    // Made after Choose, so the form has the language's font from its construction on.
    TfrmFixed form;
    // The form's own family first: Latin letters and line height as described.
    QCOMPARE(form.font().families(), QStringList({QStringLiteral("Tahoma"), family}));
    // U+0628 is the Arabic letter beh.
    QVERIFY(QFontMetrics(form.font()).inFont(QChar(0x0628)));
    QCOMPARE(form.font().pixelSize(), 12);
    // Back in English the form's font is Tahoma again, once the form is told.
    form.show();
    InterfaceLanguage::Choose(m_english);
    QCOMPARE(form.font().families(), QStringList{QStringLiteral("Tahoma")});
}

// An Arabic letter with a stem (alef) stands at least as tall as a Latin capital of the same
// caption.
void TestInterfaceLanguage::arabicLettersNoSmallerThanLatin() {
    InterfaceLanguage::Choose(m_arabic);
    TfrmFixed form;
    const QFontMetrics metrics(form.font());
    // The tight rectangle covers the drawn ink alone; the ordinary bounding rectangle would
    // include line height and hide a difference between the letters.
    const int alef = metrics.tightBoundingRect(QString(QChar(0x0627))).height();
    const int capital = metrics.tightBoundingRect(QStringLiteral("H")).height();
    QVERIFY2(alef >= capital, qPrintable(QStringLiteral("alef %1, H %2").arg(alef).arg(capital)));
}

QTEST_MAIN(TestInterfaceLanguage)
#include "test_interface_language.moc"
