// The main window in the interface language: read from the right, its controls mirrored, the
// help menu opening towards the left, the swap arrows in reading order, shortcut names kept left
// to right.
#include "langres/CurrentLangFile.h"
#include "mainwindow/frm_Main.h"
#include "platform/InterfaceLanguage.h"
#include "ui_frm_Main.h"

#include <QMenu>

namespace {
constexpr int LabelGap = 4;
const QString HistoryKeys = QStringLiteral("Ctrl+H");

QIcon Mirrored(const QIcon& icon) {
    QIcon mirrored;
    for (const int size : {16, 24, 32, 48})
        mirrored.addPixmap(icon.pixmap(size).transformed(QTransform().scale(-1, 1)));
    return mirrored;
}
} // namespace

// Another language while the window is open: its texts, then what its direction decides.
void TfrmMain::ApplyLanguage() {
    ApplyLangFile(CurrentLangFile::Name());
    ApplyReadingOrder();
}

void TfrmMain::ApplyReadingOrder() {
    const QIcon swap(QStringLiteral(":/icons/swap.svg"));
    m_ui->btnSwap->setIcon(InterfaceLanguage::RightToLeft() ? Mirrored(swap) : swap);
    if (auto* history = pmHelp->findChild<QAction*>(QStringLiteral("miHistory"))) {
        const QString caption = history->text().section(QLatin1Char('\t'), 0, 0);
        history->setText(caption + QLatin1Char('\t') + InterfaceLanguage::Isolated(HistoryKeys));
    }
    PlaceLanguageLabels();
}

void TfrmMain::PlaceLanguageLabels() {
    PlaceLabelPair(m_ui->labFrom, m_ui->labFromLang);
    PlaceLabelPair(m_ui->labTo, m_ui->labToLang);
}

void TfrmMain::PlaceLabelPair(QLabel* caption, QLabel* language) const {
    if (isRightToLeft()) {
        caption->move(width() - FLabelLead - caption->width(), caption->y());
        language->move(caption->x() - LabelGap - language->width(), language->y());
    } else {
        caption->move(FLabelLead, caption->y());
        language->move(caption->x() + caption->width() + LabelGap, language->y());
    }
}

// Below the help button, 2 pixels down; read from the right the menu's right edge meets the
// button's, so that it opens towards the left.
QPoint TfrmMain::HelpMenuCorner() const {
    const QWidget* button = m_ui->btnHelp;
    const QPoint below(button->x(), button->y() + button->height() + 2);
    QPoint corner = button->parentWidget()->mapToGlobal(below);
    if (isRightToLeft())
        corner.rx() += button->width() - pmHelp->sizeHint().width();
    return corner;
}
