#pragma once

#include "core/TranslationDirection.h"
#include "dictionary/Dictionary.h"
#include "history/PaneSaver.h"
#include "settings/SettingsFile.h"
#include "translation/HttpClient.h"
#include "translation/Translation.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DictionaryRun;
class HistoryKeeper;
class TranslationRun;

// The one translation of the program, which every front drives: the window, the texts handed
// over on the bus, the popup. It owns the HTTP client, the run of a translation, the text that
// waits for it, the dictionary's lookup, the history and the saver of the panes, and keeps the
// settings record Params (read from IniFileName) up to date. One translation runs at a time,
// whoever asks: a second request is refused, or waits when the front says it may (see Wait).
// It lives on the GUI thread and has no widget; the runs go on threads of their own.
class TranslationSession : public QObject {
    Q_OBJECT
public:
    // The fronts' names, as `finished` hands them back.
    static inline const QString WindowFront = QStringLiteral("window");
    static inline const QString BusFront = QStringLiteral("bus");
    static inline const QString PopupFront = QStringLiteral("popup");
    // A program that asked for the translation back (the bus's TranslateText): kept in the history
    // only when the history's option for handed texts says so.
    static inline const QString CallerFront = QStringLiteral("caller");

    enum class Request { Started, Refused };

    // The settings file `settingsFile` becomes IniFileName, which the options dialog writes; the
    // settings are read by ReloadSettings.
    explicit TranslationSession(const QString& settingsFile, QObject* parent = nullptr);
    // The run's thread ends (cancelled) first; the history written so far is on disk.
    ~TranslationSession() override;

    // Reads Params, the dictionary's and the history's options from the settings file and
    // hands the proxy to the client. While a run holds the client this waits for the run's
    // end: false then, and settingsReloaded tells when it is done. A port that is no port
    // throws AppException (the client keeps its proxy); after a run it is told by reloadFailed.
    bool ReloadSettings();
    // Hands Params' proxy to the client; waits for the run like ReloadSettings.
    void ApplyProxy();

    // Translates `text` in `direction` for `front`; `started` and later `finished` tell. While
    // a translation runs, any other is refused. A run that cannot start ends at once (finished).
    Request Translate(const QString& text, TranslationDirection direction, const QString& front);
    // While a translation runs, `text` waits for its end (a later text takes the place of one that
    // waits) and waitingTextDue hands it to its front then; false when nothing runs.
    bool Wait(const QString& text, const QString& front);
    // Stops the running translation, whichever front started it: its outcome, the cancel, comes
    // through the event queue.
    void Cancel();
    // Ends the run at once without an outcome and drops the waiting text and the lookup: the
    // front is going. True when a translation was running.
    bool Stop();
    bool IsTranslating() const { return m_run != nullptr; }
    QString RunningFront() const { return m_running ? m_running->front : QString(); }

    // Looks a short text up in the offline dictionary; a new lookup ends the one before. False
    // when it could not start (no thread to spare).
    bool LookUp(const QString& text, TranslationDirection direction);
    void CancelLookUp();
    bool IsLookingUp() const { return m_lookUp != nullptr; }
    // Whether the user has the dictionary switched on (the options' Dictionary page).
    bool DictionaryEnabled() const { return m_dictionary.enabled; }
    // The dictionary's settings, for a front that looks up on a run of its own.
    const DictionaryConfig& Dictionary() const { return m_dictionary; }

    HistoryKeeper& History() { return *m_history; }
    const SettingsFile::HistoryOptions& HistoryOptions() const { return m_historyOptions; }
    // The panes are saved from `snapshot` as they change, until StopSavingPanes. The snapshot is
    // taken on this thread.
    void SavePanes(PaneSaver::Snapshot snapshot);
    void StopSavingPanes();
    bool IsSavingPanes() const { return m_paneSaver != nullptr; }
    void PanesChanged();
    // A change that waits is saved now.
    void FlushPanes();

    HttpClient HTTP;

signals:
    void started(const QString& front, const QString& sourceText);
    // The outcome of the run that `front` started; a translation is in the history already.
    void finished(const TranslationOutcome& outcome, const QString& front, const QString& sourceText);
    void waitingTextDue(const QString& text, const QString& front);
    // Stop ended the run that `front` started: no outcome comes.
    void stopped(const QString& front);
    void lookedUp(const DictionaryOutcome& outcome);
    void settingsReloaded();
    void reloadFailed(const QString& message);
    // A damaged history or pane file was moved aside; a write of the history failed; the pane
    // file cannot be written and the panes are no longer saved.
    void historyNoticed(const QString& message);
    void historyFailed(const QString& message);
    void panesFailed(const QString& message);

private:
    struct Running {
        QString front;
        QString sourceText;
        TranslationDirection direction;
        bool namesService; // more than one service is set up
    };
    struct Waiting {
        QString text;
        QString front;
    };

    void RunEnded(quint64 run, const TranslationOutcome& outcome);
    void StoreTranslation(const Running& running, const TranslationOutcome& outcome);
    void ReloadAfterRun();
    void HandOverWaitingText();
    void LookedUp(quint64 run, const DictionaryOutcome& outcome);

    std::unique_ptr<TranslationRun> m_run;
    std::optional<Running> m_running;
    quint64 m_runNumber = 0;
    std::optional<Waiting> m_waiting;
    bool m_reloadDue = false;
    bool m_proxyDue = false;
    DictionaryConfig m_dictionary;
    std::unique_ptr<DictionaryRun> m_lookUp;
    quint64 m_lookUpNumber = 0;
    SettingsFile::HistoryOptions m_historyOptions;
    HistoryKeeper* m_history = nullptr;
    std::unique_ptr<PaneSaver> m_paneSaver;
};
