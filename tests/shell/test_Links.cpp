/*
 * Checks which addresses the Links functions hand to the desktop, without starting a browser or
 * mail program. QDesktopServices is told to pass http, https and mailto links to a UrlCatcher,
 * which stores them; each test calls a Links function and inspects the stored list. The handlers
 * are registered before each test and removed after it.
 */
#include "core/ProductProfile.h"
#include "shell/Links.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

// Lets a test data column hold a callable, so one test body can run different Links functions.
Q_DECLARE_METATYPE(std::function<void()>)

// Stands in for the desktop's browser and mail program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it must stay a
    // slot and match the "Open" string given at registration.
    void Open(const QUrl& url) { opened.append(url); }
};

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void init() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "Open");
        // The catcher is shared by the tests, so leftovers would break the checks for exactly one
        // opened link.
        m_catcher.opened.clear();
    }

    void cleanup() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void webPages_data() {
        QTest::addColumn<std::function<void()>>("command");
        QTest::addColumn<QString>("target");
        QTest::newRow("Visit Home") << std::function<void()>(&Links::OpenHomePage)
                                    << QString::fromLatin1(ProductProfile::HomePage);
        QTest::newRow("Try Morvessa") << std::function<void()>(&Links::OpenMorvessaPage)
                                      << QString::fromLatin1(ProductProfile::MorvessaPage);
    }

    void webPages() {
        QFETCH(std::function<void()>, command);
        QFETCH(QString, target);
        command();
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(m_catcher.opened.size(), 1);
        // The encoded form is compared, so the profile constant itself has to be written fully
        // encoded.
        QCOMPARE(m_catcher.opened.first().toString(QUrl::FullyEncoded), target);
    }

    void morvessaPageCarriesTheFreewareQuery() {
        Links::OpenMorvessaPage();
        QCOMPARE(m_catcher.opened.size(), 1);
        QCOMPARE(QUrlQuery(m_catcher.opened.first()).queryItemValue(QStringLiteral("src")),
                 QStringLiteral("freeware"));
    }

    void contactMail() {
        Links::OpenContactMail();
        QCOMPARE(m_catcher.opened.size(), 1);
        const QUrl mail = m_catcher.opened.first();
        QVERIFY(mail.isValid());
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // In a mailto link the path is the recipient; the subject travels in the query.
        QCOMPARE(mail.path(), QString::fromLatin1(ProductProfile::SupportMail));
        // FullyDecoded turns percent escapes such as %20 back into blanks before the comparison.
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Question for Zarnovel"));
        // What reaches the mail program is a well-formed link: no raw blank anywhere.
        QVERIFY2(!mail.toEncoded().contains(' '), mail.toEncoded().constData());
    }

private:
    // A member, so it outlives each registration that points to it.
    UrlCatcher m_catcher;
};

QTEST_MAIN(TestLinks)
#include "test_Links.moc"
