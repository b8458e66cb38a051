#pragma once

#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "platform/frm_Root.h"

#include <QList>

#include <functional>
#include <memory>

class HistoryKeeper;
class QTreeWidgetItem;
namespace Ui {
class HistoryWindow;
}

// The history window: the translations kept, newest first, found by any word as the user types
// (the full-text index, Arabic included). Enter or a double-click hands an entry back to the main
// window; entries are deleted one by one or all at once (after a question), and the whole
// history can be exported as CSV. It reads the file through a connection of its own on the GUI
// thread, which a search over the index allows; its deletions go through the keeper's writer
// thread, and the list is read again when that has written.
class HistoryWindow : public TfrmRoot {
    Q_OBJECT
public:
    // Asks where to save the CSV file; an empty name means Cancel.
    using SaveDialogFunction = std::function<QString(QWidget* parent)>;

    explicit HistoryWindow(HistoryKeeper& keeper, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    void SetSaveDialog(SaveDialogFunction dialog) { m_saveDialog = std::move(dialog); }
    static QString RunSaveDialog(QWidget* parent);

    // Reads the entries again for what the search box holds.
    void Refresh();
    const QList<HistoryEntry>& entries() const { return m_entries; }

signals:
    void recalled(const HistoryEntry& entry);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool OpenStore();
    void ShowEntries();
    const HistoryEntry* Current() const;
    void Recall();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnExportClick();

    std::unique_ptr<Ui::HistoryWindow> m_ui;
    HistoryKeeper& m_keeper;
    std::unique_ptr<HistoryStore> m_store;
    QList<HistoryEntry> m_entries;
    SaveDialogFunction m_saveDialog = &HistoryWindow::RunSaveDialog;
};
