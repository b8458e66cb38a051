/*
 * Ties key sequences to actions and tells the user which key does what. Add makes the shortcut
 * and, for a control, files its first key in m_hinted; from that ShownHint builds the text that
 * eventFilter shows as the tooltip and that becomes the accessible description. The controls are
 * held as plain pointers, so they must still exist whenever DescribeControls runs.
 */
#include "mainwindow/KeyboardCommands.h"

#include "mainwindow/SignalGuard.h"
#include "platform/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHelpEvent>
#include <QShortcut>
#include <QToolTip>

namespace {
// "&&" stands for one "&"; a single "&" marks the mnemonic.
QString WithoutMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Drops the marker and takes the next character as it is: "Save && E&xit" gives "Save &
        // Exit". A single "&" at the very end has nothing to mark and is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

QString CaptionOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}
} // namespace

KeyboardCommands::KeyboardCommands(QWidget* window) : QObject(window), m_window(window) {}

void KeyboardCommands::AddClick(QAbstractButton* button, const QList<QKeySequence>& keys) {
    // click() does nothing on a disabled button, and the shortcut is the button's child, so it
    // cannot fire after the button is gone.
    Add(button, keys, [button] { button->click(); });
}

void KeyboardCommands::Add(QWidget* owner, const QList<QKeySequence>& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(owner);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { RunGuarded(action); });
    if (owner != m_window && !keys.isEmpty()) {
        // Filed before ShownHint runs, which looks the key up here. A second Add for the same
        // control replaces the key shown, while both shortcuts go on existing.
        m_hinted.insert(owner, keys.constFirst());
        owner->installEventFilter(this);
        // A screen reader reads the hint with its key as the control's description.
        owner->setAccessibleDescription(ShownHint(owner));
    }
}

QString KeyboardCommands::ShownHint(const QWidget* control) const {
    QString hint = control->toolTip();
    if (hint.isEmpty())
        hint = WithoutMnemonic(CaptionOf(control));
    const auto keys = m_hinted.constFind(control);
    // A disabled control's hint says why; its key does nothing.
    if (keys == m_hinted.constEnd() || !control->isEnabled())
        return hint;
    // Both values go in with one arg call, so a "%2" inside the hint text is not mistaken for the
    // key's place.
    return QStringLiteral("%1 (%2)").arg(
        hint, InterfaceLanguage::Isolated(keys->toString(QKeySequence::NativeText)));
}

void KeyboardCommands::DescribeControls() {
    for (auto hinted = m_hinted.constBegin(); hinted != m_hinted.constEnd(); ++hinted)
        const_cast<QWidget*>(hinted.key())->setAccessibleDescription(ShownHint(hinted.key()));
}

bool KeyboardCommands::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    // The description follows the caption and the shortcut's isolates into another language.
    if (event->type() == QEvent::LanguageChange && control && m_hinted.contains(control))
        control->setAccessibleDescription(ShownHint(control));
    if (event->type() != QEvent::ToolTip || !control || !m_hinted.contains(control))
        return QObject::eventFilter(watched, event);
    // Returning true keeps Qt from showing the control's plain tooltip as well. The language
    // change above is not consumed, so the control still handles it itself.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ShownHint(control), control);
    return true;
}
