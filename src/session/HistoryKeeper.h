#pragma once

#include "history/HistoryEntry.h"
#include "settings/SettingsFile.h"

#include <QObject>
#include <QString>

#include <memory>

class HistoryWriter;

// The session's side of the history: each translation is handed to a writer thread, so that the
// window never waits for the disk, and the file is opened there too; the options of the
// settings file say whether and how much is kept. A write that fails (after being tried again)
// fails alone, and is told: a translation that is not stored once until one is stored again, a
// deletion each time.
class HistoryKeeper : public QObject {
    Q_OBJECT
public:
    explicit HistoryKeeper(QString path, QObject* parent = nullptr);
    ~HistoryKeeper() override;

    const QString& path() const { return m_path; }
    // Whether translations are stored now: the option is on and the history was not turned off.
    bool isKeeping() const { return m_options.Keep && !m_off; }

    // Turning the history off writes nothing more; the file is not even made while it is off.
    void Apply(const SettingsFile::HistoryOptions& options);
    void Add(const HistoryEntry& entry);
    void Remove(qint64 id);
    void Clear();
    // Until the program starts again: its folder cannot be written.
    void TurnOff() { m_off = true; }

signals:
    // A damaged file was moved aside and a new one started.
    void noticed(const QString& message);
    // A write failed; the message is for the user.
    void failed(const QString& message);
    // A write is done: the history may have changed.
    void changed();

private:
    HistoryWriter& Writer();

    QString m_path;
    SettingsFile::HistoryOptions m_options;
    std::unique_ptr<HistoryWriter> m_writer;
    bool m_off = false;
};
