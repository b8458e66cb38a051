#pragma once

#include <QString>

// Asks the window that answers on the session bus to do something.
class BusCall {
public:
    enum class Result {
        Done,     // the window took the call
        NoWindow, // no window answers (or there is no session bus): start one
        Refused,  // the window answered with an error; the message says why
    };

    // `method` is Show, TranslateSelection or ReadScreen.
    static Result Call(const QString& method, QString* message = nullptr);
};
