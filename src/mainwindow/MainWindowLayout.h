#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Places the controls of the main window for any size of its client area. At the size of the
// form description every control stands where the description puts it; a larger window gives
// its extra height to the two panes, half each, and its extra width to everything that spans
// the window, while buttons keep their size and stay beside the pane they belong to. Read from
// the right (a control's layout direction), the whole placement is mirrored: the buttons then
// stand on the left of their pane.
class MainWindowLayout {
public:
    // How a control follows the width: it keeps its left edge, keeps its distance to the right
    // edge, or grows with the window.
    enum class Across { Left, Right, Stretch };
    // How it follows the height: it stays at the top, it is the upper pane (grows by the upper
    // share), it stands below the upper pane (moves by that share), it is the lower pane (moves
    // by the upper share and grows by the lower one), or it keeps its distance to the bottom.
    enum class Down { Top, UpperPane, BelowUpperPane, LowerPane, Bottom };

    // The control's geometry now is its place at the described size.
    void Add(QWidget* control, Across across, Down down);
    // A control whose left edge and size the window sets itself (a label that follows its
    // caption): only its top follows the height.
    void AddRow(QWidget* control, Down down);

    // A panel that, while it is not hidden, takes the lower part of the pane's place (two fifths,
    // less a gap); the pane keeps the rest. Neither changes the minimum size.
    void AddBelow(QWidget* panel, QWidget* pane);
    // The status bar: at the bottom across the window, as tall as its content needs at the
    // window's width (at least its described height); what it needs more is taken from the
    // height above it, as if the window were that much shorter.
    void AddFooter(QWidget* footer);

    void Place(const QSize& client) const;
    // The described size, less the height that the panes can give up while each still spans
    // the column of buttons beside it.
    QSize MinimumSize() const;
    // What the footer needs beyond its described height at the given width.
    int FooterExtra(int width) const;

    static constexpr QSize DescribedSize{528, 545};
    static constexpr int PanelGap = 4;

private:
    struct Item {
        QWidget* control;
        QRect described;
        Across across;
        Down down;
        bool rowOnly;
    };
    static QRect Mirrored(const QRect& place, const QWidget* control, int clientWidth);
    // The heights that the upper and the lower pane gain from `gained` (negative: give up).
    static std::pair<int, int> Shares(int gained);
    // How much the pane moving as `pane` may shrink before the lowest of the `column` buttons
    // beside it would stand below it.
    int Slack(Down pane, Down column) const;

    void PlacePanels() const;

    QList<Item> m_items;
    QList<std::pair<QWidget*, QWidget*>> m_panels; // panel, pane
    QWidget* m_footer = nullptr;
    QRect m_footerDescribed;
};
