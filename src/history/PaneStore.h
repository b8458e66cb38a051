#pragma once

#include "history/SqliteFile.h"

#include <QString>

#include <optional>

// What the two panes held, to be shown again at the next start.
struct PaneState {
    QString source;
    QString result;
    int direction = 0; // 0: English to Arabic, 1: Arabic to English

    bool operator==(const PaneState&) const = default;
};

// What a start finds in the file: the saved state, or why the file cannot be kept.
struct PaneReading {
    bool opened = false;
    QString error;  // when it could not be opened
    QString notice; // a damaged file was moved aside
    std::optional<PaneState> state;
};

// The panes' last state in an SQLite file of its own, so that clearing or losing the history
// keeps them, and turning the history off keeps them too. A save is on disk when it returns: a
// crash, kill -9 or power cut right after loses nothing. An object belongs to the thread that opened it.
class PaneStore {
public:
    // $XDG_DATA_HOME/Zarnovel/panes.sqlite (by default in ~/.local/share).
    static QString DefaultPath();

    explicit PaneStore(QString path = DefaultPath());

    // As HistoryStore::Open: false with error() when the file cannot be kept or is a newer
    // version's; a damaged file is moved aside, what could be read of it is kept, and notice()
    // says so.
    bool Open();
    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_file.path(); }
    const QString& error() const { return m_file.error(); }
    const QString& notice() const { return m_file.notice(); }

    // Opens the file at `path`, reads the saved state and closes it again, all on the calling
    // thread: a start reads it beside its other work.
    static PaneReading Read(const QString& path);

    bool Save(const PaneState& state);
    // The state saved last; std::nullopt when none was saved or on a failure (error() is set).
    std::optional<PaneState> Load();
    // Forgets the saved state (the user turned the restoring off).
    bool Clear();

private:
    SqliteFile m_file;
};
