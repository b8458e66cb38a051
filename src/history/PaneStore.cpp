/*
 * Keeps one row of pane state in an SQLite file; SqliteFile does the opening, checking and salvage
 * by the layout it is given here. Open must succeed before Save, Load or Clear, since Run fails on
 * a file that is not open. Read does the whole course with a store of its own.
 */
#include "history/PaneStore.h"

#include "core/UserText.h"

#include <QDateTime>
#include <QStandardPaths>

namespace {

SqliteFile::Layout FileLayout() {
    // SqliteFile compares this CREATE text with the one the file holds, so rewording the columns
    // makes existing files count as damaged and sends them through a salvage.
    return {
        .label = UserText::Get("strPaneLabel"),
        .schema = {QStringLiteral("CREATE TABLE IF NOT EXISTS panes (id INTEGER PRIMARY KEY CHECK (id = 1), "
                                  "source TEXT NOT NULL, result TEXT NOT NULL, direction INTEGER NOT NULL, "
                                  "time INTEGER NOT NULL)")},
        .version = 1,
        .tables = {QStringLiteral("panes")},
        .item = UserText::Get("strPaneItem"),
        .items = UserText::Get("strPaneItems"),
        .off = UserText::Get("strPaneOff"),
        .index = {},
        .refillIndex = {}};
}

} // namespace

QString PaneStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zarnovel/panes.sqlite");
}

// The panes are what the user was typing when the machine went down: worth a wait for the disk,
// which is at most once a second and off the window's thread.
PaneStore::PaneStore(QString path) : m_file(std::move(path), FileLayout(), SqliteFile::Sync::Full) {}

bool PaneStore::Open() {
    return m_file.Open();
}

PaneReading PaneStore::Read(const QString& path) {
    PaneStore store(path);
    PaneReading reading;
    reading.opened = store.Open();
    if (!reading.opened) {
        reading.error = store.error();
        return reading;
    }
    reading.notice = store.notice();
    reading.state = store.Load();
    return reading;
}

bool PaneStore::Save(const PaneState& state) {
    // The fixed id makes each save replace the row before it. A null QString would be bound as
    // NULL, which the NOT NULL columns refuse.
    return m_file
        .Run(UserText::Get("strPaneSave"),
             QStringLiteral(
                 "INSERT OR REPLACE INTO panes (id, source, result, direction, time) VALUES (1, ?, ?, ?, ?)"),
             {state.source.isNull() ? QStringLiteral("") : state.source,
              state.result.isNull() ? QStringLiteral("") : state.result, state.direction == 0 ? 0 : 1,
              QDateTime::currentMSecsSinceEpoch()})
        .has_value();
}

std::optional<PaneState> PaneStore::Load() {
    // No WHERE is needed: the CHECK on id allows one row at most.
    std::optional<QSqlQuery> query = m_file.Run(
        UserText::Get("strPaneRead"), QStringLiteral("SELECT source, result, direction FROM panes"));
    if (!query || !query->next())
        return std::nullopt;
    return PaneState{query->value(0).toString(), query->value(1).toString(), query->value(2).toInt()};
}

bool PaneStore::Clear() {
    return m_file.Run(QStringLiteral("Forgetting the saved panes"), QStringLiteral("DELETE FROM panes"))
        .has_value();
}
