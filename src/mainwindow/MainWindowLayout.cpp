/*
 * Lays out the window's controls for any client size, starting from the geometry each had when it
 * was added. Place works out how far the window differs from DescribedSize, sets the footer first,
 * shares the height left between the two panes and lets PlacePanels cut the panels out of them
 * last. Since it starts from the recorded places and not the current ones, repeated resizing adds
 * up no rounding. MinimumSize uses the same shares to find how low the window may get.
 */
#include "mainwindow/MainWindowLayout.h"

#include <QWidget>

#include <algorithm>

// The present geometry becomes the description, so a control is added while it stands as laid out
// for DescribedSize, before Place has moved it.
void MainWindowLayout::Add(QWidget* control, Across across, Down down) {
    m_items.append({control, control->geometry(), across, down, false});
}

// Only y follows the window; Place leaves the x and the size as it finds them.
void MainWindowLayout::AddRow(QWidget* control, Down down) {
    m_items.append({control, control->geometry(), Across::Left, down, true});
}

void MainWindowLayout::AddBelow(QWidget* panel, QWidget* pane) {
    m_panels.append(std::pair(panel, pane));
}

// The upper pane takes the smaller half, so that it gives up the odd pixel and gains none.
std::pair<int, int> MainWindowLayout::Shares(int gained) {
    // Division truncates towards zero, hence the separate negative case: 5 gives {2, 3}, but -5
    // gives {-3, -2}. The two shares add up to gained either way.
    const int upper = gained >= 0 ? gained / 2 : -((1 - gained) / 2);
    return {upper, gained - upper};
}

void MainWindowLayout::AddFooter(QWidget* footer) {
    m_footer = footer;
    m_footerDescribed = footer->geometry();
}

int MainWindowLayout::FooterExtra(int width) const {
    if (!m_footer || m_footer->isHidden() || !m_footer->hasHeightForWidth())
        return 0;
    return std::max(0, m_footer->heightForWidth(width) - m_footerDescribed.height());
}

// Read from the right, a control stands as far from the right edge as the description puts it
// from the left one. The window's direction counts: a pane takes the direction of its text.
QRect MainWindowLayout::Mirrored(const QRect& place, const QWidget* control, int clientWidth) {
    if (!control->parentWidget()->isRightToLeft())
        return place;
    // In a client 800 wide, a control at x 10 with width 100 goes to x 690, again 10 from its
    // edge.
    return QRect(clientWidth - place.x() - place.width(), place.y(), place.width(), place.height());
}

void MainWindowLayout::Place(const QSize& client) const {
    const int wider = client.width() - DescribedSize.width();
    const int footerExtra = FooterExtra(client.width());
    // What the footer needs beyond its described height is taken from the panes. With a client 40
    // taller and a footer extra of 10, taller is 30: each pane gains 15, and the Bottom controls
    // move down 30 and stay clear of the footer.
    const int taller = client.height() - footerExtra - DescribedSize.height();
    if (m_footer)
        m_footer->setGeometry(Mirrored(
            QRect(m_footerDescribed.left(), client.height() - m_footerDescribed.height() - footerExtra,
                  m_footerDescribed.width() + wider, m_footerDescribed.height() + footerExtra),
            m_footer, client.width()));
    const auto [upper, lower] = Shares(taller);
    for (const Item& item : m_items) {
        QRect place = item.described;
        if (item.across == Across::Right)
            place.translate(wider, 0);
        else if (item.across == Across::Stretch)
            place.setWidth(place.width() + wider);
        switch (item.down) {
        case Down::Top:
            break;
        case Down::UpperPane:
            place.setHeight(place.height() + upper);
            break;
        case Down::BelowUpperPane:
            place.translate(0, upper);
            break;
        case Down::LowerPane:
            place.translate(0, upper);
            place.setHeight(place.height() + lower);
            break;
        case Down::Bottom:
            place.translate(0, taller);
            break;
        }
        if (item.rowOnly)
            item.control->move(item.control->x(), place.y());
        else
            item.control->setGeometry(Mirrored(place, item.control, client.width()));
    }
    // Must follow the loop, which gives the panes their full height again; PlacePanels shortens
    // the panes it finds, so running it twice in a row would cut them twice.
    PlacePanels();
}

void MainWindowLayout::PlacePanels() const {
    for (const auto& [panel, pane] : m_panels) {
        if (panel->isHidden())
            continue;
        const QRect area = pane->geometry();
        // With a pane 204 high and a gap of 4, the panel gets 80 and the pane keeps 120. bottom()
        // is the last row inside a QRect, hence the + 1 below.
        const int panelHeight = (area.height() - PanelGap) * 2 / 5;
        pane->setGeometry(area.adjusted(0, 0, 0, -(panelHeight + PanelGap)));
        panel->setGeometry(area.left(), area.bottom() + 1 - panelHeight, area.width(), panelHeight);
    }
}

// How many pixels the pane can lose before its lower edge rises above the lowest right-hand
// control of the column that starts beside it. No such control leaves nearly the whole height; no
// such pane gives 0.
int MainWindowLayout::Slack(Down pane, Down column) const {
    const auto paneItem =
        std::find_if(m_items.begin(), m_items.end(), [pane](const Item& item) { return item.down == pane; });
    if (paneItem == m_items.end())
        return 0;
    const QRect area = paneItem->described;
    int lowest = area.top();
    for (const Item& item : m_items)
        if (item.down == column && item.across == Across::Right && item.described.top() >= area.top() &&
            item.described.top() <= area.bottom())
            lowest = std::max(lowest, item.described.bottom());
    return area.bottom() - lowest;
}

QSize MainWindowLayout::MinimumSize() const {
    const int upperSlack = Slack(Down::UpperPane, Down::Top);
    const int lowerSlack = Slack(Down::LowerPane, Down::BelowUpperPane);
    int taller = 0;
    for (;;) {
        // Tries one pixel less at a time until a pane would lose more than its slack. With slacks
        // of 10 and 6 it stops at -13, shared as -7 and -6, because -14 would take 7 from the
        // lower pane. The footer's extra is added below, since Place subtracts it again.
        const auto [upper, lower] = Shares(taller - 1);
        if (-upper > upperSlack || -lower > lowerSlack)
            break;
        --taller;
    }
    return {DescribedSize.width(), DescribedSize.height() + taller + FooterExtra(DescribedSize.width())};
}
