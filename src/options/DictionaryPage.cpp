/*
 * Edits the dictionary's servers and database names and tests the first server without blocking
 * the window. Show and Config translate between a DictionaryConfig and the boxes, and loading,
 * saving, checking and testing all go through them. Test runs the check on a thread of its own,
 * held in m_test, and the thread posts its result back to ShowTestOutcome on the GUI thread.
 * Widgets and the language component are touched on the GUI thread only; the two threads share
 * just the cancel flag.
 */
#include "options/DictionaryPage.h"

#include "dictionary/DictionaryCheck.h"
#include "langres/SMLMsgLangRes.h"
#include "translation/CancelFlag.h"
#include "ui_DictionaryPage.h"

#include <QMetaObject>

#include <thread>

using Result = DictionaryCheck::Result;

namespace {

// The page's messages and their English texts; the language file may give others.
const QStringList MessageTexts{
    QStringLiteral("strDictionaryAsking=Asking %1 ..."),
    QStringLiteral("strDictionaryReady=%1 answered \"%2\" and has both databases, %3 and %4."),
    QStringLiteral("strDictionaryMissing=%1 answered \"%2\" but has no database %3. It has: %4."),
    QStringLiteral("strDictionaryNoServer=No dictionary server is set: add one, like dict://localhost:2628."),
    QStringLiteral("strDictionaryBadServer=A dictionary server is written dict://host:port, like "
                   "dict://localhost:2628."),
    QStringLiteral("strDictionaryBadDatabase=A database name is one word, like fd-eng-ara."),
    QStringLiteral("strDictionaryNothing=nothing"),
    QStringLiteral("strDictionaryTestResult=What the first server answered"),
    QStringLiteral("strDictionaryNoMemory=Not enough memory to test the dictionary server."),
};

// A name the [Dictionary] section can hold: no comma, which separates its parts, and no blank.
bool IsDatabaseName(const QString& name) {
    // Blanks at the ends do not count, as Config trims them too. An empty name passes: Test puts
    // the default in its place.
    const QString trimmed = name.trimmed();
    return !trimmed.contains(QLatin1Char(',')) && !trimmed.contains(QLatin1Char(' ')) &&
           !trimmed.contains(QLatin1Char('\t'));
}

} // namespace

// One test in progress. The thread holds a pointer to cancel, so the flag has to outlive it; the
// destructor sees to that by joining before the members go.
struct DictionaryPage::TestRun {
    CancelFlag cancel;
    std::thread thread;

    ~TestRun() {
        // Cancelled before the join, which would otherwise wait for the check to run its course. A
        // thread that never started is not joinable, and joining it would throw.
        cancel.Cancel();
        if (thread.joinable())
            thread.join();
    }
};

DictionaryPage::DictionaryPage(QWidget* parent)
    : OptionsPage(parent), m_ui(std::make_unique<Ui::DictionaryPage>()) {
    m_ui->setupUi(this);
    // Shown with the Test's first word: an empty line would be read out as a nameless control.
    m_ui->labTestResult->hide();
    connect(m_ui->btnTestDictionary, &QPushButton::clicked, this, &DictionaryPage::Test);
}

DictionaryPage::~DictionaryPage() {
    // The thread posts to this page, so it has to end while the page is still whole. An outcome
    // already queued is dropped by Qt along with the page.
    m_test.reset();
}

void DictionaryPage::CreateLanguageComponent(QWidget* form, const QString& langFile) {
    // The component belongs to the form passed in, not to this page.
    m_messages = new TsmlMsgLangRes(form);
    m_messages->setObjectName(QStringLiteral("smlDictionaryMessages"));
    m_messages->setLangFileName(langFile);
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(MessageTexts);
    m_messages->setActive(true);
    m_ui->labTestResult->setAccessibleName(Message(QStringLiteral("strDictionaryTestResult")));
}

void DictionaryPage::SetLangFileName(const QString& langFile) {
    if (m_messages)
        m_messages->setLangFileName(langFile);
    m_ui->labTestResult->setAccessibleName(Message(QStringLiteral("strDictionaryTestResult")));
}

QString DictionaryPage::Message(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    const QStringList lines = m_messages ? m_messages->MsgList().lines() : MessageTexts;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void DictionaryPage::Load(const TParams&, const SettingsFile& settings) {
    Show(settings.LoadDictionary());
}

void DictionaryPage::Save(SettingsFile::Options& options) const {
    options.Dictionary = Config();
}

void DictionaryPage::Show(const DictionaryConfig& config) {
    m_ui->chkDictionary->setChecked(config.enabled);
    m_ui->edtServers->setPlainText(config.servers.join(QLatin1Char('\n')));
    m_ui->edtEnglishToArabic->setText(config.englishToArabic);
    m_ui->edtArabicToEnglish->setText(config.arabicToEnglish);
}

DictionaryConfig DictionaryPage::Config() const {
    DictionaryConfig config;
    config.enabled = m_ui->chkDictionary->isChecked();
    config.servers.clear();
    for (const QString& line : m_ui->edtServers->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            config.servers << line.trimmed();
    config.englishToArabic = m_ui->edtEnglishToArabic->text().trimmed();
    config.arabicToEnglish = m_ui->edtArabicToEnglish->text().trimmed();
    return config;
}

// Answers with the first box at fault, servers before databases, and puts the reason in message;
// when nothing is wrong it returns null and leaves message alone. A server with a comma is refused
// because the comma separates the parts of the stored section.
QWidget* DictionaryPage::Malformed(QString* message) {
    const DictionaryConfig config = Config();
    for (const QString& server : config.servers)
        if (!IsDictionaryServer(server) || server.contains(QLatin1Char(','))) {
            *message = Message(QStringLiteral("strDictionaryBadServer"));
            return m_ui->edtServers;
        }
    for (QLineEdit* box : {m_ui->edtEnglishToArabic, m_ui->edtArabicToEnglish})
        if (!IsDatabaseName(box->text())) {
            *message = Message(QStringLiteral("strDictionaryBadDatabase"));
            return box;
        }
    return nullptr;
}

void DictionaryPage::Reset() {
    Show(DictionaryConfig());
}

// The databases and the first server as the boxes hold them now, saved or not.
void DictionaryPage::Test() {
    DictionaryConfig config = Config();
    const DictionaryConfig defaults;
    if (config.englishToArabic.isEmpty())
        config.englishToArabic = defaults.englishToArabic;
    if (config.arabicToEnglish.isEmpty())
        config.arabicToEnglish = defaults.arabicToEnglish;
    // Set in this local copy only, so the test's limits never reach the saved options. The whole
    // exchange may take twice as long as the connection or a silence.
    config.limits.connect = config.limits.silence = std::chrono::milliseconds(TestWaitMs);
    config.limits.exchange = std::chrono::milliseconds(2 * TestWaitMs);
    m_test.reset();
    // With no server entered, value(0) gives an empty string instead of reading past the list.
    m_ui->labTestResult->setText(Message(QStringLiteral("strDictionaryAsking")).arg(config.servers.value(0)));
    m_ui->labTestResult->show();
    // Disabled until ShowTestOutcome, so that a second click cannot start another run meanwhile.
    m_ui->btnTestDictionary->setEnabled(false);
    auto run = std::make_unique<TestRun>();
    // The thread cannot read the language component; it takes the one text it may need.
    const QString noMemory = Message(QStringLiteral("strDictionaryNoMemory"));
    // The config and the text are copied into the thread. The flag's address stays good when run
    // moves into m_test below, as only the pointer moves and the TestRun stays where it is on the
    // heap.
    run->thread = std::thread([this, config, noMemory, cancel = &run->cancel] {
        DictionaryCheck check;
        // Nothing may leave the thread: without memory for the check there is nothing to tell.
        try {
            check = CheckFirstServer(config, cancel);
        } catch (...) {
            check.cause = noMemory;
        }
        // Queued, so the outcome is shown by the event loop after Test has returned and m_test is
        // set, however fast the check was. Called directly, it would touch widgets from this
        // thread and make the thread join itself.
        QMetaObject::invokeMethod(
            this, [this, check] { ShowTestOutcome(check); }, Qt::QueuedConnection);
    });
    m_test = std::move(run);
}

void DictionaryPage::ShowTestOutcome(const DictionaryCheck& check) {
    // Joins the thread, which has posted its result by now and has only to finish.
    m_test.reset();
    m_ui->btnTestDictionary->setEnabled(true);
    QString text;
    switch (check.result) {
    case Result::Ready:
        // One arg call with all the values fills the places in a single pass, so a "%3" inside the
        // server's greeting is left as it is. Chained calls would replace it.
        text = Message(QStringLiteral("strDictionaryReady"))
                   .arg(check.server, check.greeting, check.wanted.value(0), check.wanted.value(1));
        break;
    case Result::MissingDatabase:
        text = Message(QStringLiteral("strDictionaryMissing"))
                   .arg(check.server, check.greeting, check.missing.join(QStringLiteral(", ")),
                        check.offered.isEmpty() ? Message(QStringLiteral("strDictionaryNothing"))
                                                : check.offered.join(QStringLiteral(", ")));
        break;
    case Result::NoServerSet:
        text = Message(QStringLiteral("strDictionaryNoServer"));
        break;
    case Result::BadAddress:
        text = Message(QStringLiteral("strDictionaryBadServer"));
        break;
    // Both show the cause as the check worded it, including the memory text that the thread puts
    // there after an exception.
    case Result::Failed:
    case Result::Cancelled:
        text = check.cause;
        break;
    }
    m_ui->labTestResult->setText(text);
}
