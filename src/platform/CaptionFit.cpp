#include "platform/CaptionFit.h"

#include "platform/ComponentModel.h"
#include "platform/MirroredPlacement.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int Margin = 2;

bool FixedPlaced(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && !widget->isWindow() && !parent->layout();
}

// A push button's size hint has a least width of the style's; what counts is its caption, the
// icon beside it and the style's margins.
int PushButtonNeeds(const QPushButton* button) {
    QString caption = button->text();
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    int width = button->fontMetrics().horizontalAdvance(caption.replace(QChar(1), QLatin1Char('&')));
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    const QStyle* style = button->style();
    return width + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

// The width the caption needs: a label's or a button's own size hint, a group's title with
// its frame's indent on both sides.
int Needed(const QWidget* control) {
    if (const auto* tabs = qobject_cast<const QTabWidget*>(control))
        return tabs->usesScrollButtons() ? 0 : tabs->tabBar()->sizeHint().width() + 4;
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->fontMetrics().horizontalAdvance(group->title()) + 16;
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() || label->text().isEmpty() ? 0 : label->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return button->text().isEmpty() ? 0 : PushButtonNeeds(button);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    return 0;
}

QList<QWidget*> Captioned(const QWidget* form) {
    QList<QWidget*> controls;
    for (QObject* component : ComponentModel::OwnedComponents(form)) {
        auto* widget = qobject_cast<QWidget*>(component);
        if (widget && FixedPlaced(widget) && Needed(widget) > 0)
            controls.append(widget);
    }
    return controls;
}

// The free width beside the control towards its text's end: up to the container's edge or the
// nearest control of the same row. `bySibling` tells which one ends it.
int Room(const QWidget* control, bool fromRight, bool* bySibling) {
    const QWidget* parent = control->parentWidget();
    const QRect place = control->geometry();
    int edge = fromRight ? 0 : parent->width();
    *bySibling = false;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == control || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect other = sibling->geometry();
        if (other.bottom() < place.top() || other.top() > place.bottom())
            continue;
        if (fromRight && other.right() < place.left() && other.right() + 1 > edge) {
            edge = other.right() + 1;
            *bySibling = true;
        } else if (!fromRight && other.left() > place.right() && other.left() < edge) {
            edge = other.left();
            *bySibling = true;
        }
    }
    return std::max(0, fromRight ? place.left() - edge - Margin : edge - place.right() - 1 - Margin);
}

// Widens the control by up to `lacking` on one side within its container; what it took.
int WidenTowards(QWidget* control, bool right, int lacking, bool* bySibling) {
    QRect place = control->geometry();
    const int taken = std::min(Room(control, !right, bySibling), lacking);
    if (right)
        place.setRight(place.right() + taken);
    else
        place.setLeft(place.left() - taken);
    control->setGeometry(place);
    return taken;
}

// Widens the control towards its text's end within its container, or, where another control
// stands there, towards its start. What it still lacks that a larger container would give
// (nothing when other controls stand on both sides).
int Widen(QWidget* control, int lacking) {
    const bool towardsRight = !control->isRightToLeft();
    bool bySibling = false;
    lacking -= WidenTowards(control, towardsRight, lacking, &bySibling);
    if (lacking == 0 || !bySibling)
        return lacking;
    lacking -= WidenTowards(control, !towardsRight, lacking, &bySibling);
    return bySibling ? 0 : lacking;
}

// The window and every fixed-placed container between it and the control grow; Qt's layouts
// give a grown container's pages their share. A container read from the right grows to the left,
// where its text ends: its right edge, which the mirrored placement keeps from the window's, stays.
void GrowAbove(QWidget* control, int lacking) {
    for (QWidget* above = control->parentWidget(); above; above = above->parentWidget()) {
        if (above->isWindow()) {
            const QSize size(above->width() + lacking, above->height());
            if (above->minimumSize() == above->maximumSize())
                above->setFixedSize(size);
            else
                above->resize(size);
            return;
        }
        if (FixedPlaced(above))
            above->setGeometry(above->geometry().adjusted(above->isRightToLeft() ? -lacking : 0, 0,
                                                          above->isRightToLeft() ? 0 : lacking, 0));
    }
}

} // namespace

QStringList CaptionFit::Cut(const QWidget* form) {
    QStringList cut;
    for (const QWidget* control : Captioned(form)) {
        const int needed = Needed(control);
        const QRect inParent = control->geometry().intersected(control->parentWidget()->rect());
        // A label's line may also be too tall for it: a font of other line metrics cuts it below.
        const auto* label = qobject_cast<const QLabel*>(control);
        if (label && label->sizeHint().height() > label->height())
            cut.append(QStringLiteral("%1: needs %2 pixels of height, has %3")
                           .arg(control->objectName())
                           .arg(label->sizeHint().height())
                           .arg(label->height()));
        if (needed > control->width() || inParent.width() < control->width())
            cut.append(QStringLiteral("%1: needs %2 pixels, has %3")
                           .arg(control->objectName())
                           .arg(needed)
                           .arg(inParent.width()));
    }
    return cut;
}

// A second round gives the controls the room their containers gained; a container that cannot
// gain (a page of a hidden tab control) stops the rounds.
void CaptionFit::Grow(QWidget* form) {
    for (int round = 0; round < 3 && GrowOnce(form); ++round) {
    }
}

// A tab control's hidden pages get their size only when shown; they are measured at the size
// they will have, their controls placed for it.
bool CaptionFit::GrowOnce(QWidget* form) {
    for (QStackedWidget* pages : form->findChildren<QStackedWidget*>())
        if (pages->isVisible())
            for (int i = 0; i < pages->count(); ++i) {
                pages->widget(i)->resize(pages->size());
                MirroredPlacement::PlaceNow(pages->widget(i));
            }
    int lacking = 0;
    QWidget* lackingControl = nullptr;
    for (QWidget* control : Captioned(form)) {
        const int needed = Needed(control);
        if (needed <= control->width())
            continue;
        if (const int left = Widen(control, needed - control->width()); left > lacking) {
            lacking = left;
            lackingControl = control;
        }
    }
    if (lackingControl)
        GrowAbove(lackingControl, lacking);
    return lackingControl != nullptr;
}
