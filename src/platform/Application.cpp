/*
 * Passes event delivery through a handler that turns an escaping exception into an error box, and
 * gives the rest of the program its title, folder and error box.
 */
#include "platform/Application.h"

#include <QMessageBox>

// Qt keeps the reference to argc, so it must outlive this object.
Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Stays false when the handler throws, as the assignment is then never reached.
    bool handled = false;
    ShowErrorsOf([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

QString Application::Title() {
    return QGuiApplication::applicationDisplayName();
}

void Application::SetTitle(const QString& title) {
    QGuiApplication::setApplicationDisplayName(title);
}

void Application::ProcessMessages() {
    QCoreApplication::processEvents();
}

QString Application::ExeFolder() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString Application::ErrorBoxText(const QString& message) {
    // "Failed" becomes "Failed.", while "Failed!" stays, since "!" sorts before ".". The empty
    // test comes first because back() needs a character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

// The message can carry what the user typed (a port, a path): it is shown as it stands, never
// read as markup.
void Application::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, Title(), ErrorBoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Runs a nested event loop, so further events pass through notify while the box is open.
    box.exec();
}
