/*
 * Runs DirectionOfText over a table of short texts and compares the direction it gives with the
 * expected one. QtTest calls the data function first, then the test function once for each row. An
 * expected value without a direction covers both a text with no letter and one whose first letter
 * is in neither script.
 */
#include "core/TranslationDirection.h"

#include <QtTest>

// Test columns are stored through Qt's meta-type system, so the optional is declared to it.
Q_DECLARE_METATYPE(std::optional<TranslationDirection>)

// The language a text is plainly written in: its first strong letter's script.
class TestTranslationDirection : public QObject {
    Q_OBJECT

private slots:
    void directionOfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<TranslationDirection>>("direction");
        const std::optional<TranslationDirection> english = TranslationDirection::EnglishToArabic;
        const std::optional<TranslationDirection> arabic = TranslationDirection::ArabicToEnglish;
        const std::optional<TranslationDirection> neither;
        QTest::newRow("English") << "book" << english;
        QTest::newRow("Arabic") << QStringLiteral("كتاب") << arabic;
        QTest::newRow("Latin with accents") << QStringLiteral("école") << english;
        QTest::newRow("Persian letter of the Arabic script") << QStringLiteral("گ") << arabic;
        QTest::newRow("empty") << "" << neither;
        QTest::newRow("digits and signs only") << " 2024-01-02, 42% (+7) " << neither;
        // These digits, though used with Arabic script, are numbers and not letters, so they
        // settle nothing.
        QTest::newRow("Arabic-Indic digits only") << QStringLiteral("٢٠٢٤ ۱۲") << neither;
        QTest::newRow("Arabic after digits and signs") << QStringLiteral("12) «كتاب» book") << arabic;
        QTest::newRow("English before Arabic") << QStringLiteral("«book» كتاب") << english;
        // The search ends at the first letter even when its script gives no direction: the later
        // "book" must not turn this into English.
        QTest::newRow("Cyrillic first") << QStringLiteral("книга book") << neither;
        QTest::newRow("Hebrew first") << QStringLiteral("ספר كتاب") << neither;
        // U+064E is an Arabic vowel mark; were it taken for an Arabic letter, this row would give
        // Arabic instead of going on to "book".
        QTest::newRow("a combining mark is no letter") << QStringLiteral("\u064E book") << english;
        // Beyond the first plane: a surrogate pair read as one letter.
        QTest::newRow("Arabic mathematical letter") << QStringLiteral("1 \U0001EE00 x") << arabic;
        QTest::newRow("emoji before English") << QStringLiteral("\U0001F600 book") << english;
        QTest::newRow("lone surrogate half") << QString(QChar(0xD800)) + "book" << english;
    }
    void directionOfText() {
        QFETCH(QString, text);
        QFETCH(std::optional<TranslationDirection>, direction);
        QCOMPARE(DirectionOfText(text), direction);
    }
};

QTEST_GUILESS_MAIN(TestTranslationDirection)
#include "test_translation_direction.moc"
