#pragma once

#include "history/HistoryEntry.h"
#include "history/HistoryStore.h"
#include "history/HistorySummary.h"
#include "platform/frm_Root.h"

#include <QList>

#include <functional>
#include <memory>

class FormLanguage;
class HistoryKeeper;
class HistoryReader;
class QTreeWidgetItem;
namespace Ui {
class HistoryWindow;
}

// The history window: the translations kept, newest first, found by any word as the user types
// (the full-text index, Arabic included). Enter or a double-click hands an entry back to the main
// window; entries are deleted one by one or all at once (after a question), and the whole
// history can be exported as CSV. It reads the file on a thread of its own (HistoryReader), so
// that the window answers every key however long the history: the list holds only the beginning
// of each entry, and the whole entry is read when it is handed back. Its deletions go through the
// keeper's writer thread, and the list is read again when that has written.
class HistoryWindow : public TfrmRoot {
    Q_OBJECT
public:
    // Asks where to save the CSV file; an empty name means Cancel.
    using SaveDialogFunction = std::function<QString(QWidget* parent)>;

    explicit HistoryWindow(HistoryKeeper& keeper, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    void setSaveDialog(SaveDialogFunction dialog) { m_saveDialog = std::move(dialog); }
    static QString RunSaveDialog(QWidget* parent);

    // Its texts from the language file `langFile`, also while it is open.
    void ApplyLangFile(const QString& langFile);
    QString Text(const QString& name) const;

    // Asks for the entries again for what the search box holds; they are listed when found.
    void Refresh();
    // Whether the list waits for the answer of the newest search.
    bool isSearching() const;
    const QList<HistorySummary>& entries() const { return m_entries; }

signals:
    void recalled(const HistoryEntry& entry);

protected:
    void ApplyLanguage() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyTexts();
    QString DirectionText(int direction) const;
    bool OpenReader();
    void Found(const QList<HistorySummary>& summaries);
    void SearchFailed(const QString& message);
    void ShowEntries();
    const HistorySummary* Current() const;
    void Recall();
    void RecallFound();
    void Gone(qint64 id);
    void Exported(const QString& path, const QString& failure);
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnExportClick();

    std::unique_ptr<Ui::HistoryWindow> m_ui;
    std::unique_ptr<FormLanguage> m_language;
    HistoryKeeper& m_keeper;
    std::unique_ptr<HistoryReader> m_reader;
    QList<HistorySummary> m_entries;
    // Enter in the search box before the newest search answered: its first entry is recalled.
    bool m_recallWhenFound = false;
    SaveDialogFunction m_saveDialog = &HistoryWindow::RunSaveDialog;
};
