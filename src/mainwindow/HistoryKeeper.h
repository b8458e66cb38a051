#pragma once

#include "history/HistoryEntry.h"
#include "settings/SettingsFile.h"

#include <QObject>
#include <QString>

#include <memory>

class HistoryWriter;

// The window's side of the history: each translation is handed to a writer thread, so that the
// window never waits for the disk; the options of the settings file say whether and how much is
// kept. A file that cannot be written turns the history off until the program starts again,
// and that is told once (failed()), never once per translation.
class HistoryKeeper : public QObject {
    Q_OBJECT
public:
    explicit HistoryKeeper(QString path, QObject* parent = nullptr);
    ~HistoryKeeper() override;

    const QString& path() const { return m_path; }
    // Whether translations are stored now: the option is on and no fault turned it off.
    bool isKeeping() const { return m_options.Keep && !m_broken; }

    // Turning the history off writes nothing more; the file is not even made while it is off.
    void Apply(const SettingsFile::HistoryOptions& options);
    void Add(const HistoryEntry& entry);
    void Remove(qint64 id);
    void Clear();
    // Until the program starts again, as after a failure.
    void TurnOff() { m_broken = true; }

signals:
    // A damaged file was moved aside and a new one started.
    void noticed(const QString& message);
    // The history is off for the session; emitted once.
    void failed(const QString& message);
    // A write is done: the history may have changed.
    void changed();

private:
    HistoryWriter& Writer();
    void Fail(const QString& message);

    QString m_path;
    SettingsFile::HistoryOptions m_options;
    std::unique_ptr<HistoryWriter> m_writer;
    bool m_broken = false;
};
