#pragma once

#include "platform/AppException.h"
#include "platform/Application.h"

#include <exception>
#include <functional>

// Handlers called from a Qt signal run guarded: an error goes to the application's error box
// there, since unwinding through Qt's own code would leave its widgets half updated (a radio
// button that no longer repaints, so both buttons of a group look checked).
inline void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const AppException& error) {
        Application::ShowException(error.message());
    } catch (const std::exception& error) {
        Application::ShowException(QString::fromUtf8(error.what()));
    }
}

// The member `handler` of `object` as a guarded slot.
template <class Object, class... Args> auto Guarded(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](Args... args) { RunGuarded([&] { (object->*handler)(args...); }); };
}
