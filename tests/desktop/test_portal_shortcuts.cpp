/*
 * Runs GlobalShortcuts over a real D-Bus connection and checks what it reports for each command
 * after keys are applied, declined, replaced or changed by the desktop. initTestCase starts one
 * bus and connects m_client, and the later tests share both, while each portal is a local of its
 * test. Shortcuts() hands in a ready PortalShortcuts backend, whereas
 * startsWithoutWaitingForThePortal passes the connection itself, so that finding the portal is
 * part of what it measures. Answers arrive through the event loop, so a state is polled with QTRY_
 * macros first and plain comparisons follow.
 */
#include "desktop/GlobalShortcuts.h"
#include "desktop/PortalShortcuts.h"
#include "support/PortalStandIn.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The portal path against a stand-in org.freedesktop.portal.Desktop on a private session bus
// that the test starts: the session, the keys the desktop confirms (or declines), and the
// presses it tells.

using Answer = PortalStandIn::Answer;

// Qt Test calls the private slots in the order declared, with initTestCase before the tests. A
// slot ending in _data supplies the rows for the test of the same name, and the ordinary private
// functions below are helpers that it does not run.
class TestPortalShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersOnlyWhereThePortalIs();
    void confirmedKeysWork();
    void declinedKeysAreTold_data();
    void declinedKeysAreTold();
    void newKeysOpenANewSession();
    void keysChangedInTheDesktop();
    void startsWithoutWaitingForThePortal_data();
    void startsWithoutWaitingForThePortal();
    void enginesCommandsBeforeTheKeys();

private:
    std::unique_ptr<GlobalShortcuts> Shortcuts();
    static ShortcutKeys Keys();

    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor, so the member begins as a named connection that
    // is not open and is replaced in initTestCase. Being declared after m_bus, it is destroyed
    // before the bus it talks to.
    QDBusConnection m_client{QString()};
};

void TestPortalShortcuts::initTestCase() {
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->startError().isEmpty(), qPrintable(m_bus->startError()));
    m_client = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("client"));
    QVERIFY(m_client.isConnected());
}

std::unique_ptr<GlobalShortcuts> TestPortalShortcuts::Shortcuts() {
    // Passing the backend in directly skips the question whether a portal exists, so Apply can go
    // to Waiting at once instead of reporting Unsupported.
    return std::make_unique<GlobalShortcuts>(std::make_unique<PortalShortcuts>(m_client));
}

ShortcutKeys TestPortalShortcuts::Keys() {
    ShortcutKeys keys;
    // Only show-window gets a key here. Translate-selection keeps the one a fresh ShortcutKeys
    // already holds, which the tests see as CTRL+ALT+e, so these keys make two shortcuts to bind.
    keys.SetKey(int(DesktopCommand::ShowWindow), QStringLiteral("Ctrl+Alt+W"));
    return keys;
}

void TestPortalShortcuts::answersOnlyWhereThePortalIs() {
    // Answers are appended rather than overwritten, so comparing the whole list also catches a
    // question answered twice: after the second ask it must be exactly false, true.
    QList<bool> answers;
    const auto ask = [this, &answers] {
        PortalShortcuts::Ask(m_client, this, [&answers](bool answer) { answers << answer; });
    };
    // Asked while the test has no portal on the bus yet. The answer must still come, as false,
    // rather than leave the caller waiting.
    ask();
    QTRY_COMPARE(answers, QList<bool>{false});
    PortalStandIn portal(m_bus->address(), Answer::Confirm);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    ask();
    QTRY_COMPARE(answers, (QList<bool>{false, true}));
}

void TestPortalShortcuts::confirmedKeysWork() {
    PortalStandIn portal(m_bus->address(), Answer::Confirm);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    shortcuts->Apply(Keys());
    // Nothing has run the event loop since Apply, so the portal's answer cannot have been handled
    // yet and Waiting is certain to be seen here.
    QCOMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, ShortcutState::Waiting);
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, ShortcutState::Bound);
    // The detail is the trigger in the portal's spelling: modifiers in capitals and the letter as
    // a lower-case key name, so Ctrl+Alt+W is likewise sent as CTRL+ALT+w below.
    QCOMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).detail, QStringLiteral("CTRL+ALT+e"));
    QCOMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Bound);
    // A command without a key is not asked for.
    const QList<PortalStandIn::Shortcut> bound = portal.bound();
    QCOMPARE(bound.size(), 2);
    QCOMPARE(bound[0].id, QStringLiteral("translate-selection"));
    QCOMPARE(bound[0].description, QStringLiteral("Translate selection"));
    QCOMPARE(bound[1].id, QStringLiteral("show-window"));
    QCOMPARE(bound[1].preferredTrigger, QStringLiteral("CTRL+ALT+w"));

    // Another session's press, and one that another program sends in the portal's words, start nothing.
    const QString session = portal.sessions().value(0);
    // Both foreign presses name translate-selection while the genuine one after them names
    // show-window, so the command recorded first tells which press was accepted.
    portal.SendActivated(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"),
                         QStringLiteral("translate-selection"));
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                     QStringLiteral("Activated"));
    // Path, interface, member, session and arguments all match a genuine press. Only the sender
    // differs, so the receiver has to check who sent the signal.
    forged << QVariant::fromValue(QDBusObjectPath(session)) << QStringLiteral("translate-selection")
           << qulonglong(0) << QVariantMap();
    // A connection name of its own is needed: connectToBus with a name already in use returns the
    // existing connection, and the signal would then not come from another sender.
    QDBusConnection other = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("other"));
    QVERIFY(other.send(forged));
    portal.SendActivated(session, QStringLiteral("show-window"));
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated[0][0].value<DesktopCommand>(), DesktopCommand::ShowWindow);
    portal.SendActivated(session, QStringLiteral("translate-selection"));
    QTRY_COMPARE(activated.count(), 2);
    QCOMPARE(activated[1][0].value<DesktopCommand>(), DesktopCommand::TranslateSelection);
}

void TestPortalShortcuts::declinedKeysAreTold_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<ShortcutState>("selection");
    QTest::addColumn<int>("problems");
    // Show-window is refused in both rows, so only translate-selection has a column. A declined
    // dialog refuses both keys and gives two problems; with only the first confirmed, one problem
    // remains.
    QTest::newRow("dialog declined") << Answer::Decline << ShortcutState::Refused << 2;
    QTest::newRow("second left unset") << Answer::OnlyFirst << ShortcutState::Bound << 1;
}

void TestPortalShortcuts::declinedKeysAreTold() {
    QFETCH(Answer, answer);
    QFETCH(ShortcutState, selection);
    QFETCH(int, problems);
    PortalStandIn portal(m_bus->address(), answer);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    shortcuts->Apply(Keys());
    // Waits only for the end of Waiting and compares afterwards, so a wrong final state fails at
    // once with both values shown instead of after the polling time.
    QTRY_VERIFY(shortcuts->Status(DesktopCommand::ShowWindow).state != ShortcutState::Waiting);
    QCOMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Refused);
    QCOMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, selection);
    QCOMPARE(shortcuts->Problems().size(), problems);
    // The problem names the key as the user's setting spells it, not in the portal's form
    // CTRL+ALT+w. Show-window's problem is expected last in both rows.
    QVERIFY(shortcuts->Problems().last().contains(QStringLiteral("Ctrl+Alt+W")));
}

// A portal binds a session's shortcuts once: new keys close the old session, whose presses then
// start nothing.
void TestPortalShortcuts::newKeysOpenANewSession() {
    PortalStandIn portal(m_bus->address(), Answer::Confirm);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    // Default keys first: show-window has none, so this session binds translate-selection without
    // it. Applying Keys() then adds a key and has to open a second session.
    shortcuts->Apply(ShortcutKeys());
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, ShortcutState::Bound);
    shortcuts->Apply(Keys());
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Bound);
    const QStringList sessions = portal.sessions();
    QCOMPARE(sessions.size(), 2);
    QTRY_COMPARE(portal.closedSessions(), QStringList{sessions[0]});
    // The old session's press goes out first and names the other command. Had it been accepted,
    // activated[0] would be expected to hold TranslateSelection instead of ShowWindow.
    portal.SendActivated(sessions[0], QStringLiteral("translate-selection"));
    portal.SendActivated(sessions[1], QStringLiteral("show-window"));
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated[0][0].value<DesktopCommand>(), DesktopCommand::ShowWindow);
}

void TestPortalShortcuts::keysChangedInTheDesktop() {
    PortalStandIn portal(m_bus->address(), Answer::Confirm);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    shortcuts->Apply(Keys());
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Bound);
    // The changed list is taken as the complete set of bound shortcuts: translate-selection takes
    // the new text Super+T unchanged, and show-window, missing from the list, turns from Bound to
    // Refused.
    portal.SendChanged(portal.sessions().value(0),
                       {{QStringLiteral("translate-selection"), QStringLiteral("Super+T")}});
    // The detail is polled because the state is Bound before the change as well and would not show
    // that the signal has been handled.
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).detail, QStringLiteral("Super+T"));
    QCOMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Refused);
}

// A portal that never answers, or answers late (started slowly with the session): the start goes
// on without it, with no backend, and takes the portal when it answers.
void TestPortalShortcuts::startsWithoutWaitingForThePortal_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("never answers") << Answer::Silent;
    QTest::newRow("answers late") << Answer::Late;
}

void TestPortalShortcuts::startsWithoutWaitingForThePortal() {
    QFETCH(Answer, answer);
    PortalStandIn portal(m_bus->address(), answer);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    QElapsedTimer started;
    started.start();
    // The timer covers both the constructor and Apply. A call in either that blocked until the
    // portal replied would break the 200 ms bound.
    GlobalShortcuts shortcuts(m_client);
    shortcuts.Apply(Keys());
    QVERIFY2(started.elapsed() < 200, qPrintable(QStringLiteral("%1 ms").arg(started.elapsed())));
    QVERIFY(!shortcuts.HasBackend());
    // Without a backend the state is Unsupported rather than Waiting, even though keys have been
    // applied and a portal may still answer.
    QCOMPARE(shortcuts.Status(DesktopCommand::TranslateSelection).state, ShortcutState::Unsupported);
    if (answer == Answer::Silent)
        return;
    // Polls for the portal's own delay plus 5 seconds, since the usual polling time does not allow
    // for that delay.
    QTRY_COMPARE_WITH_TIMEOUT(shortcuts.Status(DesktopCommand::TranslateSelection).state,
                              ShortcutState::Bound, PortalStandIn::LateMs + 5000);
    QVERIFY(shortcuts.HasBackend());
    QCOMPARE(shortcuts.Status(DesktopCommand::ShowWindow).state, ShortcutState::Bound);
    QCOMPARE(portal.bound().size(), 2);
    // The keys applied before there was a backend are kept and bound when it arrives, with one
    // session and no second Apply.
    QCOMPARE(portal.sessions().size(), 1);
}

// The start offers the engines' commands before it reads the keys: the desktop is asked once,
// for the keys read, and a command offered later is bound with them.
void TestPortalShortcuts::enginesCommandsBeforeTheKeys() {
    PortalStandIn portal(m_bus->address(), Answer::Confirm);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    shortcuts->SetPresent(DesktopCommand::ReadScreen, true);
    ShortcutKeys keys;
    keys.SetKey(int(DesktopCommand::ReadScreen), QStringLiteral("Ctrl+Alt+O"));
    keys.SetKey(int(DesktopCommand::SpeakSelection), QStringLiteral("Ctrl+Alt+P"));
    shortcuts->Apply(keys);
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::ReadScreen).state, ShortcutState::Bound);
    QCOMPARE(portal.sessions().size(), 1);
    // A command with a key that has not been offered is Off, which is neither a refusal nor a
    // wait. Offering it below needs no new Apply, but it does need a second session, as a session
    // is bound once.
    QCOMPARE(shortcuts->Status(DesktopCommand::SpeakSelection).state, ShortcutState::Off);
    shortcuts->SetPresent(DesktopCommand::SpeakSelection, true);
    QTRY_COMPARE(shortcuts->Status(DesktopCommand::SpeakSelection).state, ShortcutState::Bound);
    QCOMPARE(portal.sessions().size(), 2);
}

QTEST_GUILESS_MAIN(TestPortalShortcuts)
#include "test_portal_shortcuts.moc"
