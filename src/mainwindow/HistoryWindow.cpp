#include "mainwindow/HistoryWindow.h"

#include "history/HistoryReader.h"
#include "mainwindow/SignalGuard.h"
#include "session/HistoryKeeper.h"
#include "shell/untCommon.h"
#include "ui_HistoryWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShowEvent>

#include <utility>

namespace {

enum Column { TimeColumn, DirectionColumn, SourceColumn, ResultColumn };

// One line of a text for the list, from its beginning; the whole text goes back to the panes.
QString FirstLine(const QString& start, bool cut) {
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    const QString simplified = start.trimmed();
    const qsizetype end = simplified.indexOf(lineEnd);
    if (end >= 0)
        return simplified.left(end) + QStringLiteral(" …");
    return cut ? simplified + QStringLiteral(" …") : simplified;
}

QString Beginning(const QString& start, bool cut) {
    return cut ? start + QStringLiteral(" …") : start;
}

QString DirectionText(int direction) {
    return direction == 0 ? QObject::tr("English → Arabic") : QObject::tr("Arabic → English");
}

} // namespace

HistoryWindow::HistoryWindow(HistoryKeeper& keeper, QWidget* parent)
    : TfrmRoot(parent), FUi(std::make_unique<Ui::HistoryWindow>()), m_keeper(keeper) {
    FUi->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    FUi->lstEntries->header()->setStretchLastSection(true);
    FUi->lstEntries->setColumnWidth(TimeColumn, 120);
    FUi->lstEntries->setColumnWidth(DirectionColumn, 110);
    FUi->lstEntries->setColumnWidth(SourceColumn, 200);
    connect(FUi->edtSearch, &QLineEdit::textChanged, this, &HistoryWindow::Refresh);
    connect(FUi->edtSearch, &QLineEdit::returnPressed, this, &HistoryWindow::RecallFound);
    connect(FUi->lstEntries, &QTreeWidget::itemActivated, this, &HistoryWindow::Recall);
    connect(FUi->btnDelete, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnDeleteClick));
    connect(FUi->btnDeleteAll, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnDeleteAllClick));
    connect(FUi->btnExport, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnExportClick));
    connect(FUi->btnClose, &QPushButton::clicked, this, &HistoryWindow::close);
    connect(&m_keeper, &HistoryKeeper::changed, this, [this] {
        if (isVisible())
            Refresh();
    });
    FormCreate();
}

HistoryWindow::~HistoryWindow() = default;

QString HistoryWindow::RunSaveDialog(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, tr("Export the history"),
                                        QDir::home().filePath(QStringLiteral("history.csv")),
                                        tr("CSV files (*.csv);;All files (*)"));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    TfrmRoot::showEvent(event);
    Refresh();
    FUi->edtSearch->setFocus();
}

// Enter in the list recalls (itemActivated); Escape closes as in any dialog; Delete deletes.
void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && FUi->lstEntries->hasFocus()) {
        RunGuarded([this] { btnDeleteClick(); });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

// While the history is off and has never been kept, no file is made just to show it is empty.
bool HistoryWindow::OpenReader() {
    if (m_reader)
        return true;
    if (!m_keeper.isKeeping() && !QFileInfo::exists(m_keeper.path())) {
        FUi->labStatus->setText(tr("The history is turned off (Help, Options, History)."));
        return false;
    }
    m_reader = std::make_unique<HistoryReader>(m_keeper.path());
    connect(m_reader.get(), &HistoryReader::found, this, &HistoryWindow::Found);
    connect(m_reader.get(), &HistoryReader::searchFailed, this, &HistoryWindow::SearchFailed);
    connect(m_reader.get(), &HistoryReader::read, this, &HistoryWindow::recalled);
    connect(m_reader.get(), &HistoryReader::gone, this, &HistoryWindow::Gone);
    connect(m_reader.get(), &HistoryReader::readFailed, FUi->labStatus, &QLabel::setText);
    connect(m_reader.get(), &HistoryReader::exported, this, &HistoryWindow::Exported);
    return true;
}

// The list stays as it is until the answer comes: typing does not make it flicker.
void HistoryWindow::Refresh() {
    if (OpenReader()) {
        m_reader->Search(FUi->edtSearch->text());
        return;
    }
    m_entries.clear();
    ShowEntries();
}

bool HistoryWindow::isSearching() const {
    return m_reader && m_reader->isSearching();
}

void HistoryWindow::Found(const QList<HistorySummary>& summaries) {
    m_entries = summaries;
    FUi->labStatus->setText(m_entries.isEmpty() ? tr("No entries.") : QString());
    ShowEntries();
    if (std::exchange(m_recallWhenFound, false))
        Recall();
}

void HistoryWindow::SearchFailed(const QString& message) {
    m_entries.clear();
    m_recallWhenFound = false;
    FUi->labStatus->setText(message);
    ShowEntries();
}

void HistoryWindow::ShowEntries() {
    QTreeWidget* list = FUi->lstEntries;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_entries.size());
    for (const HistorySummary& entry : std::as_const(m_entries)) {
        auto* item = new QTreeWidgetItem(
            QStringList{entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                        DirectionText(entry.direction), FirstLine(entry.source, entry.sourceCut),
                        FirstLine(entry.result, entry.resultCut)});
        item->setToolTip(SourceColumn, Beginning(entry.source, entry.sourceCut));
        item->setToolTip(ResultColumn, Beginning(entry.result, entry.resultCut));
        // Arabic reads from the right edge of its cell.
        for (const int column : {SourceColumn, ResultColumn})
            if (item->text(column).isRightToLeft())
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list->addTopLevelItems(items);
    if (!items.isEmpty())
        list->setCurrentItem(items.constFirst());
    FUi->btnDelete->setEnabled(!items.isEmpty());
    FUi->btnDeleteAll->setEnabled(!items.isEmpty());
}

const HistorySummary* HistoryWindow::Current() const {
    const int row = FUi->lstEntries->indexOfTopLevelItem(FUi->lstEntries->currentItem());
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

// The entry the user sees; its whole text is read for the panes.
void HistoryWindow::Recall() {
    if (const HistorySummary* entry = Current())
        m_reader->Read(entry->id);
}

// Enter in the search box takes the first entry found for what was typed, not for less of it.
void HistoryWindow::RecallFound() {
    if (isSearching())
        m_recallWhenFound = true;
    else
        Recall();
}

// Another program may have deleted it since the list was read.
void HistoryWindow::Gone(qint64 id) {
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == id) {
            m_entries.removeAt(row);
            delete FUi->lstEntries->takeTopLevelItem(int(row));
            break;
        }
    }
    FUi->labStatus->setText(tr("The entry is no longer in the history."));
}

void HistoryWindow::btnDeleteClick() {
    if (const HistorySummary* entry = Current())
        m_keeper.Remove(entry->id);
}

void HistoryWindow::btnDeleteAllClick() {
    if (ShowMsg(tr("Delete every entry of the history? This cannot be undone."), MsgQuestion) == MsgResultOk)
        m_keeper.Clear();
}

void HistoryWindow::btnExportClick() {
    if (!OpenReader())
        return;
    const QString path = m_saveDialog(this);
    if (!path.isEmpty())
        m_reader->ExportCsv(path);
}

void HistoryWindow::Exported(const QString& path, const QString& failure) {
    if (!failure.isEmpty()) {
        ShowMsg(failure, MsgError);
        return;
    }
    FUi->labStatus->setText(tr("The history was exported to %1.").arg(QDir::toNativeSeparators(path)));
}
