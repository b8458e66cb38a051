#include "session/TranslationSession.h"

#include "core/AppException.h"
#include "core/UserText.h"
#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "history/PaneStore.h"
#include "session/DictionaryRun.h"
#include "session/HistoryKeeper.h"
#include "session/TranslationRun.h"
#include "settings/Params.h"

#include <QDateTime>
#include <QTimer>

#include <system_error>

namespace {

TranslationOutcome NotStarted(const std::exception& error) {
    TranslationOutcome outcome;
    outcome.text = QString::fromLatin1(TranslationOutcome::NotStartedText);
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    outcome.cause = system && system->code() == std::errc::resource_unavailable_try_again
                        ? UserText::Get("strNoThread")
                        : QString::fromLocal8Bit(error.what()) + QLatin1Char('.');
    return outcome;
}

} // namespace

TranslationSession::TranslationSession(const QString& settingsFile, QObject* parent)
    : QObject(parent), m_history(new HistoryKeeper(HistoryStore::DefaultPath(), this)) {
    IniFileName = settingsFile;
    connect(m_history, &HistoryKeeper::noticed, this, &TranslationSession::historyNoticed);
    connect(m_history, &HistoryKeeper::failed, this, &TranslationSession::historyFailed);
}

TranslationSession::~TranslationSession() = default;

bool TranslationSession::ReloadSettings() {
    if (IsTranslating()) {
        m_reloadDue = true;
        return false;
    }
    // The record is whole, and shown, before the proxy is tried: a port that is no port leaves the
    // client as it was, and the rest of the settings read.
    const SettingsFile settings(IniFileName);
    Params = settings.Load();
    m_dictionary = settings.LoadDictionary();
    m_historyOptions = settings.LoadHistory();
    m_history->Apply(m_historyOptions);
    m_proxyDue = false;
    emit settingsReloaded();
    SettingsFile::ApplyProxy(Params, HTTP);
    return true;
}

void TranslationSession::ApplyProxy() {
    if (IsTranslating()) {
        m_proxyDue = true;
        return;
    }
    SettingsFile::ApplyProxy(Params, HTTP);
}

TranslationSession::Request TranslationSession::Translate(const QString& text, TranslationDirection direction,
                                                          const QString& front) {
    if (IsTranslating())
        return Request::Refused;
    const LanguagePair languages = LanguagesOf(direction);
    const quint64 run = ++m_runNumber;
    m_running = Running{front, text, direction, Params.Services.Order.size() > 1};
    emit started(front, text);
    // A thread that cannot start (a process limit) ends the run at once.
    try {
        ServiceChain services = Params.Services;
        services.WebAddress = QUrl(Params.WebAddress);
        m_run = std::make_unique<TranslationRun>(
            HTTP, services, text, languages.sourceCode, languages.targetCode, this,
            [this, run](const TranslationOutcome& outcome) { RunEnded(run, outcome); });
    } catch (const std::exception& error) {
        RunEnded(run, NotStarted(error));
    }
    return Request::Started;
}

bool TranslationSession::Wait(const QString& text, const QString& front) {
    if (!IsTranslating())
        return false;
    m_waiting = Waiting{text, front};
    return true;
}

// The exchange stops at once; its outcome, the cancel, arrives through the event queue.
void TranslationSession::Cancel() {
    if (m_run)
        m_run->Cancel();
}

bool TranslationSession::Stop() {
    m_waiting.reset();
    CancelLookUp();
    const bool running = IsTranslating();
    const QString front = RunningFront();
    ++m_runNumber;
    m_run.reset();
    m_running.reset();
    ReloadAfterRun();
    if (running)
        emit stopped(front);
    return running;
}

// The client is free again before anyone hears of the outcome: a front that asks for the next
// translation at once is not refused.
void TranslationSession::RunEnded(quint64 run, const TranslationOutcome& outcome) {
    if (run != m_runNumber || !m_running)
        return;
    m_run.reset();
    const Running running = *std::exchange(m_running, std::nullopt);
    if (outcome.Translated() && (running.front != CallerFront || m_historyOptions.KeepHandedTexts))
        StoreTranslation(running, outcome);
    emit finished(outcome, running.front, running.sourceText);
    ReloadAfterRun();
    HandOverWaitingText();
}

// The service is named only when the user has set up more than one.
void TranslationSession::StoreTranslation(const Running& running, const TranslationOutcome& outcome) {
    m_history->Add({0, running.sourceText, outcome.text, StoredDirection(running.direction),
                    running.namesService ? outcome.service : QString(), QDateTime::currentDateTimeUtc()});
}

// What was asked while the run held the client, now that the outcome was shown with the settings
// it ran under.
void TranslationSession::ReloadAfterRun() {
    try {
        if (std::exchange(m_reloadDue, false))
            ReloadSettings();
        else if (std::exchange(m_proxyDue, false))
            ApplyProxy();
    } catch (const AppException& error) {
        emit reloadFailed(error.message());
    }
}

// After the event that ended the run: the front has shown the outcome first.
void TranslationSession::HandOverWaitingText() {
    if (!m_waiting)
        return;
    const Waiting waiting = *std::exchange(m_waiting, std::nullopt);
    QTimer::singleShot(0, this, [this, waiting] { emit waitingTextDue(waiting.text, waiting.front); });
}

bool TranslationSession::LookUp(const QString& text, TranslationDirection direction) {
    CancelLookUp();
    const quint64 run = m_lookUpNumber;
    try {
        m_lookUp = std::make_unique<DictionaryRun>(
            m_dictionary, text, direction, this,
            [this, run](const DictionaryOutcome& outcome) { LookedUp(run, outcome); });
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TranslationSession::CancelLookUp() {
    m_lookUp.reset();
    ++m_lookUpNumber;
}

void TranslationSession::LookedUp(quint64 run, const DictionaryOutcome& outcome) {
    if (run != m_lookUpNumber)
        return;
    m_lookUp.reset();
    emit lookedUp(outcome);
}

void TranslationSession::SavePanes(PaneSaver::Snapshot snapshot) {
    if (m_paneSaver)
        return;
    m_paneSaver = std::make_unique<PaneSaver>(PaneStore::DefaultPath(), std::move(snapshot));
    connect(m_paneSaver.get(), &PaneSaver::noticed, this, &TranslationSession::historyNoticed);
    connect(m_paneSaver.get(), &PaneSaver::failed, this, &TranslationSession::panesFailed);
}

void TranslationSession::StopSavingPanes() {
    m_paneSaver.reset();
}

void TranslationSession::PanesChanged() {
    if (m_paneSaver)
        m_paneSaver->Changed();
}

void TranslationSession::FlushPanes() {
    if (m_paneSaver)
        m_paneSaver->Flush();
}
