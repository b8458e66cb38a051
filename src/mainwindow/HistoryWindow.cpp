/*
 * Lists the stored translations, narrows them by a search box, and recalls, deletes or exports
 * them. Refresh sends the search text to a HistoryReader; the answer comes back through Found or
 * SearchFailed, which fill or empty m_entries and let ShowEntries rebuild the list from it. Row n
 * of the list stands for m_entries[n]; Current, Gone and ApplyTexts rely on that, so the two must
 * change together. OpenReader makes the reader on first need. Deletions go to the keeper instead,
 * whose changed signal brings the next Refresh.
 */
#include "mainwindow/HistoryWindow.h"

#include "langres/CurrentLangFile.h"

#include "history/HistoryReader.h"
#include "langres/FormLanguage.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/SignalGuard.h"
#include "platform/InterfaceLanguage.h"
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
// In the digits the user chose. Arabic-Indic dates are written with slashes: a hyphen does not
// hold Arabic-Indic numbers together, so the date's parts would read in reverse.
QString ShownTime(const QDateTime& time) {
    const QString format = InterfaceLanguage::ArabicIndicDigits() ? QStringLiteral("yyyy/MM/dd HH:mm")
                                                                  : QStringLiteral("yyyy-MM-dd HH:mm");
    return InterfaceLanguage::Shown(time.toLocalTime().toString(format));
}

// The same order is used by the header labels in ApplyTexts and the texts ShowEntries gives each
// row; a column moved here has to move there too.
enum Column { TimeColumn, DirectionColumn, SourceColumn, ResultColumn };

// One line of a text for the list, from its beginning; the whole text goes back to the panes.
QString FirstLine(const QString& start, bool cut) {
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    // Trimmed first, so that blank lines at the start do not leave an empty row and a line break
    // at the very end does not count as more text. "\nGood day\r\nHello" becomes "Good day …": the
    // inner break shows that text follows, whatever cut says.
    const QString simplified = start.trimmed();
    const qsizetype end = simplified.indexOf(lineEnd);
    if (end >= 0)
        return simplified.left(end) + QStringLiteral(" …");
    return cut ? simplified + QStringLiteral(" …") : simplified;
}

QString Beginning(const QString& start, bool cut) {
    return cut ? start + QStringLiteral(" …") : start;
}

// Each item is name=text. Text() asks m_language for a name, while RunSaveDialog reads this list
// directly when it has no history window. The names must match those used in the code, and
// strExported needs its %1 for the path.
QStringList HistoryMessages() {
    return {QStringLiteral("strColumnTime=Time"),
            QStringLiteral("strColumnDirection=Direction"),
            QStringLiteral("strColumnText=Text"),
            QStringLiteral("strColumnTranslation=Translation"),
            QStringLiteral("strEnglishToArabic=English \u2192 Arabic"),
            QStringLiteral("strArabicToEnglish=Arabic \u2192 English"),
            QStringLiteral("strExportTitle=Export the history"),
            QStringLiteral("strCsvFiles=CSV files (*.csv);;All files (*)"),
            QStringLiteral("strHistoryTurnedOff=The history is turned off (Help, Options, History)."),
            QStringLiteral("strNoEntries=No entries."),
            QStringLiteral("strEntryGone=The entry is no longer in the history."),
            QStringLiteral("strDeleteAll=Delete every entry of the history? This cannot be undone."),
            QStringLiteral("strExported=The history was exported to %1.")};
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
    connect(m_ui->edtSearch, &QLineEdit::returnPressed, this, &HistoryWindow::RecallFound);
    connect(m_ui->lstEntries, &QTreeWidget::itemActivated, this, &HistoryWindow::Recall);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnDeleteClick));
    connect(m_ui->btnDeleteAll, &QPushButton::clicked, this,
            Guarded(this, &HistoryWindow::btnDeleteAllClick));
    connect(m_ui->btnExport, &QPushButton::clicked, this, Guarded(this, &HistoryWindow::btnExportClick));
    connect(m_ui->btnClose, &QPushButton::clicked, this, &HistoryWindow::close);
    // A hidden window ignores the change, since showEvent searches again in any case.
    connect(&m_keeper, &HistoryKeeper::changed, this, [this] {
        if (isVisible())
            Refresh();
    });
    FormCreate();
    // Text() uses m_language without a check, so it must exist before ApplyTexts asks for the
    // first words.
    m_language = std::make_unique<FormLanguage>(this, HistoryMessages());
    ApplyTexts();
}

// A status line shown is asked for again, in the new words.
void HistoryWindow::ApplyLangFile(const QString& langFile) {
    m_language->Apply(langFile);
    ApplyTexts();
    if (isVisible())
        Refresh();
}

QString HistoryWindow::Text(const QString& name) const {
    return m_language->Text(name);
}

// The column heads and the directions in the list; a status line already shown stays as it is.
void HistoryWindow::ApplyTexts() {
    m_ui->lstEntries->setHeaderLabels(
        {Text(QStringLiteral("strColumnTime")), Text(QStringLiteral("strColumnDirection")),
         Text(QStringLiteral("strColumnText")), Text(QStringLiteral("strColumnTranslation"))});
    // Of the cells only the direction comes from the language file, so the rows stay and just that
    // text is replaced. Both counts bound the loop: no row is looked up without its entry.
    for (int row = 0; row < m_ui->lstEntries->topLevelItemCount() && row < m_entries.size(); ++row)
        m_ui->lstEntries->topLevelItem(row)->setText(DirectionColumn,
                                                     DirectionText(m_entries[row].direction));
}

QString HistoryWindow::DirectionText(int direction) const {
    return Text(direction == 0 ? QStringLiteral("strEnglishToArabic") : QStringLiteral("strArabicToEnglish"));
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
HistoryWindow::~HistoryWindow() = default;

// Static, so that it can be the default of m_saveDialog. When the parent is not a HistoryWindow,
// or is null, the titles come from the built-in messages instead of the language file.
QString HistoryWindow::RunSaveDialog(QWidget* parent) {
    const auto* window = qobject_cast<const HistoryWindow*>(parent);
    const auto text = [window](const char* name) {
        return window ? window->Text(QLatin1String(name)) : MessageOf(HistoryMessages(), QLatin1String(name));
    };
    return QFileDialog::getSaveFileName(parent, text("strExportTitle"),
                                        QDir::home().filePath(QStringLiteral("history.csv")),
                                        text("strCsvFiles"));
}

void HistoryWindow::showEvent(QShowEvent* event) {
    TfrmRoot::showEvent(event);
    Refresh();
    m_ui->edtSearch->setFocus();
}

// Enter in the list recalls (itemActivated); Escape closes as in any dialog; Delete deletes.
void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    // Only with the focus in the list: in the search box Delete belongs to the text. The handler
    // is called directly here, not through a connection wrapped in Guarded, hence RunGuarded.
    if (event->key() == Qt::Key_Delete && m_ui->lstEntries->hasFocus()) {
        RunGuarded([this] { btnDeleteClick(); });
        return;
    }
    // QLineEdit lets Enter pass on to its parent after returnPressed, so the key arrives here
    // although RecallFound has already dealt with it. It ends here and does not reach TfrmRoot.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TfrmRoot::keyPressEvent(event);
}

// While the history is off and has never been kept, no file is made just to show it is empty.
bool HistoryWindow::OpenReader() {
    // Once made, the reader is kept, so later calls succeed even if the history has been turned
    // off since.
    if (m_reader)
        return true;
    if (!m_keeper.isKeeping() && !QFileInfo::exists(m_keeper.path())) {
        m_ui->labStatus->setText(Text(QStringLiteral("strHistoryTurnedOff")));
        return false;
    }
    m_reader = std::make_unique<HistoryReader>(m_keeper.path());
    connect(m_reader.get(), &HistoryReader::found, this, &HistoryWindow::Found);
    connect(m_reader.get(), &HistoryReader::searchFailed, this, &HistoryWindow::SearchFailed);
    connect(m_reader.get(), &HistoryReader::read, this, &HistoryWindow::recalled);
    connect(m_reader.get(), &HistoryReader::gone, this, &HistoryWindow::Gone);
    connect(m_reader.get(), &HistoryReader::readFailed, m_ui->labStatus, &QLabel::setText);
    connect(m_reader.get(), &HistoryReader::exported, this, &HistoryWindow::Exported);
    return true;
}

// The list stays as it is until the answer comes: typing does not make it flicker.
void HistoryWindow::Refresh() {
    if (OpenReader()) {
        m_reader->Search(m_ui->edtSearch->text());
        return;
    }
    // OpenReader has put the reason in the status line, and ShowEntries does not touch that line,
    // so it stays above an emptied list.
    m_entries.clear();
    ShowEntries();
}

bool HistoryWindow::isSearching() const {
    return m_reader && m_reader->isSearching();
}

void HistoryWindow::Found(const QList<HistorySummary>& summaries) {
    m_entries = summaries;
    m_ui->labStatus->setText(m_entries.isEmpty() ? Text(QStringLiteral("strNoEntries")) : QString());
    ShowEntries();
    // Comes after ShowEntries, because Recall takes the current item, which has just become the
    // first one found. The exchange clears the flag, so one Enter recalls once; with nothing
    // found, Current() is null and nothing is read.
    if (std::exchange(m_recallWhenFound, false))
        Recall();
}

void HistoryWindow::SearchFailed(const QString& message) {
    m_entries.clear();
    // An Enter that waited for this search is dropped; otherwise the next search to succeed would
    // recall an entry unasked.
    m_recallWhenFound = false;
    m_ui->labStatus->setText(message);
    ShowEntries();
}

void HistoryWindow::ShowEntries() {
    QTreeWidget* list = m_ui->lstEntries;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m_entries.size());
    for (const HistorySummary& entry : std::as_const(m_entries)) {
        auto* item = new QTreeWidgetItem(QStringList{ShownTime(entry.time), DirectionText(entry.direction),
                                                     FirstLine(entry.source, entry.sourceCut),
                                                     FirstLine(entry.result, entry.resultCut)});
        item->setToolTip(SourceColumn, Beginning(entry.source, entry.sourceCut));
        item->setToolTip(ResultColumn, Beginning(entry.result, entry.resultCut));
        // Arabic reads from the right edge of its cell.
        for (const int column : {SourceColumn, ResultColumn})
            if (item->text(column).isRightToLeft())
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    // The items have no parent until now; the list takes ownership of them, in the order of
    // m_entries.
    list->addTopLevelItems(items);
    if (!items.isEmpty())
        list->setCurrentItem(items.constFirst());
    m_ui->btnDelete->setEnabled(!items.isEmpty());
    m_ui->btnDeleteAll->setEnabled(!items.isEmpty());
}

// The dates again in the digits now chosen; the entry the user stands on stays current.
void HistoryWindow::ApplyLanguage() {
    ApplyLangFile(CurrentLangFile::Name());
    // Taken before ShowEntries, which deletes the items and makes the first one current. Without a
    // current item this is -1 and nothing is restored.
    const int row = m_ui->lstEntries->indexOfTopLevelItem(m_ui->lstEntries->currentItem());
    ShowEntries();
    if (row >= 0 && row < m_ui->lstEntries->topLevelItemCount())
        m_ui->lstEntries->setCurrentItem(m_ui->lstEntries->topLevelItem(row));
}

// The pointer leads into m_entries, so it holds only until the entries change. Null when no row is
// current or the row has no entry.
const HistorySummary* HistoryWindow::Current() const {
    const int row = m_ui->lstEntries->indexOfTopLevelItem(m_ui->lstEntries->currentItem());
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

// The entry the user sees; its whole text is read for the panes.
void HistoryWindow::Recall() {
    // An entry here implies a reader: only Found puts entries into m_entries, and it is the reader
    // that signals Found.
    if (const HistorySummary* entry = Current())
        m_reader->Read(entry->id);
}

// Enter in the search box takes the first entry found for what was typed, not for less of it.
void HistoryWindow::RecallFound() {
    // Say the list still shows the answer for "ab" when "c" and Enter are typed: textChanged has
    // already started the search for "abc", so the flag is set and Found recalls from the new
    // list.
    if (isSearching())
        m_recallWhenFound = true;
    else
        Recall();
}

// Another program may have deleted it since the list was read.
void HistoryWindow::Gone(qint64 id) {
    // A newer search may have replaced the list meanwhile; then the id is not met and only the
    // status line changes. Otherwise entry and row go together, so the rows below stay in step,
    // and the item is deleted because takeTopLevelItem gives up ownership.
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == id) {
            m_entries.removeAt(row);
            delete m_ui->lstEntries->takeTopLevelItem(int(row));
            break;
        }
    }
    m_ui->labStatus->setText(Text(QStringLiteral("strEntryGone")));
}

void HistoryWindow::btnDeleteClick() {
    if (const HistorySummary* entry = Current())
        m_keeper.Remove(entry->id);
}

void HistoryWindow::btnDeleteAllClick() {
    // Clear() gets no search text: the question and the deletion concern the whole history, even
    // while the list shows only matches.
    if (ShowMsg(Text(QStringLiteral("strDeleteAll")), MsgQuestion) == MsgResultOk)
        m_keeper.Clear();
}

void HistoryWindow::btnExportClick() {
    // Without a reader the dialog does not open, and the status line says why. The outcome of an
    // export arrives in Exported.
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
    m_ui->labStatus->setText(Text(QStringLiteral("strExported")).arg(QDir::toNativeSeparators(path)));
}
