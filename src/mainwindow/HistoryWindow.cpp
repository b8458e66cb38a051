/*
 * Lists the stored translations and rebuilds that list whenever the window is shown, the search
 * text changes or the keeper reports a write. Refresh opens the store if need be and fills
 * m_entries from a search; ShowEntries then makes one row per entry in the same order, so that a
 * row's index is also the index of its entry. Recalling and deleting start from that index. A
 * deletion goes to the keeper and leaves the list alone: the row disappears with the refresh that
 * the keeper's changed signal brings.
 */
#include "mainwindow/HistoryWindow.h"

#include "mainwindow/HistoryKeeper.h"
#include "mainwindow/SignalGuard.h"
#include "shell/untCommon.h"
#include "ui_HistoryWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShowEvent>

namespace {

// Column indexes: the string list that ShowEntries gives each row follows this order.
enum Column { TimeColumn, DirectionColumn, SourceColumn, ResultColumn };

// One line of a text for the list; the whole text goes back to the panes.
QString FirstLine(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    // Trimming comes first, so that blank lines around a text give neither an empty cell nor a
    // false " …": "\nHello\n" shows as "Hello", "\nHello\nWorld" as "Hello …".
    const QString simplified = text.trimmed();
    const qsizetype end = simplified.indexOf(lineEnd);
    return end < 0 ? simplified : simplified.left(end) + QStringLiteral(" …");
}

// Only 0 is English to Arabic; any other value reads as Arabic to English.
QString DirectionText(int direction) {
    return direction == 0 ? QObject::tr("English → Arabic") : QObject::tr("Arabic → English");
}

} // namespace

HistoryWindow::HistoryWindow(HistoryKeeper& keeper, QWidget* parent)
    : TfrmRoot(parent), m_ui(std::make_unique<Ui::HistoryWindow>()), m_keeper(keeper) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    m_ui->lstEntries->header()->setStretchLastSection(true);
    m_ui->lstEntries->setColumnWidth(TimeColumn, 120);
    m_ui->lstEntries->setColumnWidth(DirectionColumn, 110);
    m_ui->lstEntries->setColumnWidth(SourceColumn, 200);
    connect(m_ui->edtSearch, &QLineEdit::textChanged, this, &HistoryWindow::Refresh);
    connect(m_ui->edtSearch, &QLineEdit::returnPressed, this, &HistoryWindow::Recall);
    connect(m_ui->lstEntries, &QTreeWidget::itemActivated, this, &HistoryWindow::Recall);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnDeleteClick));
    connect(m_ui->btnDeleteAll, &QPushButton::clicked, this,
            Guarded(this, &HistoryWindow::btnDeleteAllClick));
    connect(m_ui->btnExport, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnExportClick));
    connect(m_ui->btnClose, &QPushButton::clicked, this, &HistoryWindow::close);
    // A hidden window skips the reading, since showEvent refreshes anyway.
    connect(&m_keeper, &HistoryKeeper::changed, this, [this] {
        if (isVisible())
            Refresh();
    });
    FormCreate();
}

// Defined here, where Ui::HistoryWindow is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
HistoryWindow::~HistoryWindow() = default;

QString HistoryWindow::RunSaveDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, tr("Export the history"),
                                        QDir::home().filePath(QStringLiteral("history.csv")),
                                        tr("CSV files (*.csv);;All files (*)"));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    TfrmRoot::showEvent(event);
    Refresh();
    m_ui->edtSearch->setFocus();
}

// Enter in the list recalls (itemActivated); Escape closes as in any dialog; Delete deletes.
void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    // Only with the focus in the list, so that Delete pressed while the search text is edited
    // removes no entry.
    if (event->key() == Qt::Key_Delete && m_ui->lstEntries->hasFocus()) {
        RunGuarded([this] { btnDeleteClick(); });
        return;
    }
    // Enter ends here: the search box and the list have signals of their own for it, and a dialog
    // would press its default button as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

// While the history is off and has never been kept, no file is made just to show it is empty.
bool HistoryWindow::OpenStore() {
    if (m_store && m_store->isOpen())
        return true;
    // A file that exists is opened even while the history is off, so that older entries can still
    // be read and exported.
    if (!m_keeper.isKeeping() && !QFileInfo::exists(m_keeper.path())) {
        m_ui->labStatus->setText(tr("The history is turned off (Help, Options, History)."));
        return false;
    }
    // A store that failed to open is replaced by a new one, so each refresh tries again.
    m_store = std::make_unique<HistoryStore>(m_keeper.path());
    if (m_store->Open())
        return true;
    m_ui->labStatus->setText(m_store->error());
    return false;
}

void HistoryWindow::Refresh() {
    // Emptied first: when opening or searching fails, the list shows no stale rows beside the
    // error in the status line.
    m_entries.clear();
    if (OpenStore()) {
        std::optional<QList<HistoryEntry>> found = m_store->Search(m_ui->edtSearch->text());
        if (found) {
            m_entries = std::move(*found);
            // The empty text also wipes an earlier error or export message.
            m_ui->labStatus->setText(m_entries.isEmpty() ? tr("No entries.") : QString());
        } else {
            m_ui->labStatus->setText(m_store->error());
        }
    }
    ShowEntries();
}

void HistoryWindow::ShowEntries() {
    QTreeWidget* list = m_ui->lstEntries;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_entries.size());
    for (const HistoryEntry& entry : std::as_const(m_entries)) {
        auto* item = new QTreeWidgetItem(
            QStringList{entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        DirectionText(entry.direction), FirstLine(entry.source), FirstLine(entry.result)});
        for (const int column : {SourceColumn, ResultColumn}) {
            item->setToolTip(column, column == SourceColumn ? entry.source : entry.result);
            // Arabic reads from the right edge of its cell.
            if (item->text(column).isRightToLeft())
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        items.append(item);
    }
    list->addTopLevelItems(items);
    // With the first row current, Enter in the search box recalls the top match at once.
    if (!items.isEmpty())
        list->setCurrentItem(items.constFirst());
    m_ui->btnDelete->setEnabled(!items.isEmpty());
    m_ui->btnDeleteAll->setEnabled(!items.isEmpty());
}

// Without a current item the index is -1 and the answer is null. The pointer leads into m_entries
// and holds only until the next Refresh.
const HistoryEntry* HistoryWindow::Current() const {
    const int row = m_ui->lstEntries->indexOfTopLevelItem(m_ui->lstEntries->currentItem());
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

void HistoryWindow::Recall() {
    if (const HistoryEntry* entry = Current())
        emit recalled(*entry);
}

void HistoryWindow::btnDeleteClick() {
    if (const HistoryEntry* entry = Current())
        m_keeper.Remove(entry->id);
}

// The question speaks of the whole history, not just of the rows that the search has left in the
// list.
void HistoryWindow::btnDeleteAllClick() {
    if (ShowMsg(tr("Delete every entry of the history? This cannot be undone."), MsgQuestion) == MsgResultOk)
        m_keeper.Clear();
}

void HistoryWindow::btnExportClick() {
    // Checked before the dialog, so that nobody picks a file name in vain; OpenStore has already
    // put the reason in the status line.
    if (!OpenStore())
        return;
    const QString path = m_saveDialog(this);
    if (path.isEmpty())
        return;
    // An empty string means success. The search text is not passed on, so it does not narrow the
    // export.
    const QString failure = m_store->ExportCsv(path);
    if (!failure.isEmpty()) {
        ShowMsg(failure, MsgError);
        return;
    }
    m_ui->labStatus->setText(tr("The history was exported to %1.").arg(QDir::toNativeSeparators(path)));
}
