#include "platform/AccessibleNames.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {
bool TakesFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The name Qt gives the control by itself: its accessible name, caption or buddy label.
QString OwnName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// "&&" stands for one "&"; a single "&" marks the mnemonic.
QString WithoutMnemonic(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

// The label whose buddy the control is: Qt's list and table views do not read it themselves.
QString BuddyText(const QWidget* form, const QWidget* widget) {
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (label->buddy() == widget)
            return WithoutMnemonic(label->text());
    return {};
}

// Part of a named control (a box's drop-down list), or a control that fills its window (the
// pages of a dialog, a window's one list): the name of what holds it.
QString HolderName(const QWidget* form, const QWidget* widget) {
    for (QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
        if (const QString name = OwnName(holder); !name.isEmpty())
            return name;
        if (holder == form)
            break;
    }
    return {};
}

QString NameFromTexts(const QWidget* form, const QWidget* widget) {
    if (!widget->toolTip().isEmpty())
        return widget->toolTip();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (const QString buddy = BuddyText(form, widget); !buddy.isEmpty())
        return buddy;
    return HolderName(form, widget);
}
} // namespace

void AccessibleNames::NameUnnamedControls(QWidget* form) {
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!TakesFocus(widget) || !OwnName(widget).isEmpty())
            continue;
        if (const QString name = NameFromTexts(form, widget); !name.isEmpty())
            widget->setAccessibleName(name);
    }
}
