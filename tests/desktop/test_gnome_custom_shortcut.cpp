/*
 * Adds the shortcut with GnomeCustomShortcut::Add, then reads the settings back with gsettings to
 * see what was stored and what was kept. initTestCase has to set the environment first, because
 * the processes started later inherit it. The rows of addedBesideTheUsersOwn share one store, so
 * that test sets up its own starting list each time. The parseList rows work on text alone.
 */
#include "desktop/GnomeCustomShortcut.h"
#include "support/PrivateBus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// GNOME's custom shortcut, added through the real gsettings and dconf into a private dconf store
// (XDG_CONFIG_HOME in a temporary folder, dconf's service on a private bus): the user's own
// custom shortcuts stay, in their order, with their values. The real user's settings are never
// reached: nothing runs before the private bus and folders are in place.

namespace {

const QString Schema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// gsettings addresses an entry as schema:path, so this ends in a colon and the entry's path is
// appended, as in Entry + Base + "custom0/".
const QString Entry = Schema + QStringLiteral(".custom-keybinding:");
const QString Base = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

// Returns what gsettings printed, or a "<failed: ...>" text on a timeout or a non-zero exit, so
// that a failure shows up in the comparison. A "set" that works prints nothing, which is why those
// calls are compared with an empty string.
QString Gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestGnomeCustomShortcut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addedBesideTheUsersOwn_data();
    void addedBesideTheUsersOwn();
    void parseList_data();
    void parseList();

private:
    QTemporaryDir m_home;
    // Declared after m_home, so it is destroyed before the temporary folder is removed.
    std::unique_ptr<PrivateBus> m_bus;
};

void TestGnomeCustomShortcut::initTestCase() {
    QVERIFY(m_home.isValid());
    const QString home = m_home.path();
    QVERIFY(QDir(home).mkpath(QStringLiteral("config")) && QDir(home).mkpath(QStringLiteral("run")));
    // XDG_RUNTIME_DIR must be open to its owner alone, whatever the umask gave mkpath.
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/run"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toLocal8Bit());
    // An inherited choice such as the memory backend would lose each value when its gsettings
    // process ends.
    qputenv("GSETTINGS_BACKEND", "dconf");
    // An inherited profile could lead dconf to other databases than the one under the private
    // config folder.
    qunsetenv("DCONF_PROFILE");
    // Dropped before the private bus starts and set again only once it has started, so a failed
    // start does not leave the session's own address in place.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // dconf writes go through its D-Bus service, so the private bus is given that service's file.
    m_bus = std::make_unique<PrivateBus>(
        QStringList{QStringLiteral("/usr/share/dbus-1/services/ca.desrt.dconf.service")});
    QVERIFY2(m_bus->startError().isEmpty(), qPrintable(m_bus->startError()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
}

void TestGnomeCustomShortcut::addedBesideTheUsersOwn_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<GnomeCustomShortcut::Outcome::Result>("result");
    QTest::addColumn<QStringList>("after");
    const QString ours = QString::fromLatin1(GnomeCustomShortcut::Path);
    const QString first = Base + QStringLiteral("custom0/");
    const QString second = Base + QStringLiteral("custom1/");
    using Result = GnomeCustomShortcut::Outcome::Result;
    QTest::newRow("none of the user's") << QStringList() << Result::Added << QStringList{ours};
    QTest::newRow("two of the user's")
        << QStringList{first, second} << Result::Added << QStringList{first, second, ours};
    // A path already in the list is not added twice and keeps its place; the result is then
    // Updated.
    QTest::newRow("ours there already")
        << QStringList{first, ours} << Result::Updated << QStringList{first, ours};
}

void TestGnomeCustomShortcut::addedBesideTheUsersOwn() {
    QFETCH(QStringList, before);
    QFETCH(GnomeCustomShortcut::Outcome::Result, result);
    QFETCH(QStringList, after);
    const QString ours = QString::fromLatin1(GnomeCustomShortcut::Path);
    Gsettings({QStringLiteral("reset-recursively"), Schema});
    // Only the user's entries get values here; ours is left for Add to fill, even when the list
    // already names it.
    for (const QString& path : before)
        if (path != ours) {
            // Values are GVariant text, so a string carries its own single quotes, both here and
            // in what "get" prints.
            QCOMPARE(Gsettings({QStringLiteral("set"), Entry + path, QStringLiteral("name"),
                                QStringLiteral("'Terminal'")}),
                     QString());
            QCOMPARE(Gsettings({QStringLiteral("set"), Entry + path, QStringLiteral("command"),
                                QStringLiteral("'gnome-terminal'")}),
                     QString());
        }
    QCOMPARE(Gsettings({QStringLiteral("set"), Schema, QStringLiteral("custom-keybindings"),
                        GnomeCustomShortcut::ListText(before)}),
             QString());

    const GnomeCustomShortcut::Outcome outcome = GnomeCustomShortcut::Add(
        QKeySequence(QStringLiteral("Ctrl+Alt+E")), QStringLiteral("Translate selection"));
    QVERIFY2(outcome.cause.isEmpty(), qPrintable(outcome.cause));
    QCOMPARE(outcome.result, result);
    // Counts the user's entries without ours: with two of their own, after holds three paths and
    // kept is 2.
    QCOMPARE(outcome.kept, int(after.size()) - 1);
    QCOMPARE(GnomeCustomShortcut::ParseList(
                 Gsettings({QStringLiteral("get"), Schema, QStringLiteral("custom-keybindings")})),
             std::optional<QStringList>(after));
    QCOMPARE(Gsettings({QStringLiteral("get"), Entry + ours, QStringLiteral("command")}),
             QStringLiteral("'zarnovel --selection'"));
    // Ctrl+Alt+E has to be stored in GTK's accelerator form, with the modifiers in angle brackets
    // and the key in lower case.
    QCOMPARE(Gsettings({QStringLiteral("get"), Entry + ours, QStringLiteral("binding")}),
             QStringLiteral("'<Control><Alt>e'"));
    QCOMPARE(Gsettings({QStringLiteral("get"), Entry + ours, QStringLiteral("name")}),
             QStringLiteral("'Translate selection'"));
    for (const QString& path : after)
        if (path != ours)
            QCOMPARE(Gsettings({QStringLiteral("get"), Entry + path, QStringLiteral("command")}),
                     QStringLiteral("'gnome-terminal'"));
    // The values went into the private store.
    QVERIFY(QFileInfo::exists(m_home.path() + QStringLiteral("/config/dconf/user")));
}

void TestGnomeCustomShortcut::parseList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QStringList>>("paths");
    // GVariant prints an empty array with its type in front, as its elements cannot show it. The
    // result is an empty list, which differs from the missing value given for text that cannot be
    // read.
    QTest::newRow("empty") << QStringLiteral("@as []") << std::optional<QStringList>(QStringList());
    QTest::newRow("two") << QStringLiteral("['/a/', '/b/']") << std::optional<QStringList>({"/a/", "/b/"});
    // GVariant text may quote a string either way; inside single quotes, \' stands for the quote
    // itself and does not end the string.
    QTest::newRow("escaped quote") << QStringLiteral(R"(['/it\'s/', "/b/"])")
                                   << std::optional<QStringList>({"/it's/", "/b/"});
    QTest::newRow("not a list") << QStringLiteral("No such schema") << std::optional<QStringList>();
    // The string never ends, so the whole text is refused rather than giving a partial path.
    QTest::newRow("unclosed string") << QStringLiteral("['/a/]") << std::optional<QStringList>();
}

void TestGnomeCustomShortcut::parseList() {
    QFETCH(QString, text);
    QFETCH(std::optional<QStringList>, paths);
    QCOMPARE(GnomeCustomShortcut::ParseList(text), paths);
    // Where a list is expected, writing it with ListText and parsing it again must give the same
    // paths, including the empty list and the path with a quote in it.
    if (paths)
        QCOMPARE(GnomeCustomShortcut::ParseList(GnomeCustomShortcut::ListText(*paths)), paths);
}

QTEST_GUILESS_MAIN(TestGnomeCustomShortcut)
#include "test_gnome_custom_shortcut.moc"
