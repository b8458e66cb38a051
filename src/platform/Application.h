#pragma once

#include "core/AppException.h"

#include <QApplication>

#include <exception>

// The application object: a QApplication that shows any exception escaping an event handler
// in the error box and goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // These work with any QApplication, so that tests built on QTEST_MAIN can use them.
    static QString Title();
    static void SetTitle(const QString& title);
    static void ProcessMessages();
    // The program's folder with a trailing '/'.
    static QString ExeFolder();
    // The error box: title = application title; a "." is added when the message's last
    // character sorts after ".".
    static void ShowException(const QString& message);
    static QString ErrorBoxText(const QString& message);

    // Runs action; an error that escapes it goes to the error box instead of further up.
    template <class Action> static void ShowErrorsOf(Action&& action) {
        try {
            action();
        } catch (const AppException& error) {
            ShowException(error.message());
        } catch (const std::exception& error) {
            ShowException(QString::fromUtf8(error.what()));
        }
    }
};
