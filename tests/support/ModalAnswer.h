#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <functional>

// Tests drive modal boxes and dialogs from inside their own event loop: these helpers wait for the
// next modal widget of the wanted class (polling every 10 ms for up to a minute) and act on it.
void OnNextModalWidget(std::function<bool(QWidget*)> action);

// Runs action on the next modal widget of class Widget once its modal loop is running.
template <class Widget> void OnNextModal(std::function<void(Widget*)> action) {
    OnNextModalWidget([action](QWidget* shown) {
        auto* widget = qobject_cast<Widget*>(shown);
        if (widget)
            action(widget);
        return widget != nullptr;
    });
}

// Answers the next message box with its default button and records its title and text.
void AnswerNextBox(QStringList* record);
