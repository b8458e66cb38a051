#pragma once

#include "platform/Application.h"

// Handlers called from a Qt signal run guarded: an error goes to the application's error box
// there, since unwinding through Qt's own code would leave its widgets half updated (a radio
// button that no longer repaints, so both buttons of a group look checked).
template <class Handler> void RunGuarded(Handler&& handler) {
    Application::ShowErrorsOf(std::forward<Handler>(handler));
}

// The member `handler` of `object` as a guarded slot.
template <class Object, class... Args> auto Guarded(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](Args... args) { RunGuarded([&] { (object->*handler)(args...); }); };
}
