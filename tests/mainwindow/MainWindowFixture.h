#pragma once

#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "support/ModalAnswer.h"
#include "support/StandInService.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

// The main window tests run under the program's own application object, so that an error that
// escapes a handler reaches the error box as it does in the program. Each test program has user
// folders of its own: the history and the panes of one never show up in another.
#define ZN_APPLICATION_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv) {                                                                        \
        UserFolders folders;                                                                                 \
        Application app(argc, argv);                                                                         \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// No window of a test reaches beyond the machine. What a settings file leaves to the program's
// defaults (the web service's own address, the dictionary on localhost) goes to the test
// program's stand-ins instead: a translation service on loopback that answers "OK", and a
// dictionary port on loopback that refuses, as on a machine without dictd.
StandInService& StandInWebService();
QString StandInDictionaryServer();
// "[Service]" with the stand-in's WebAddress, "[Dictionary]" with its Servers: for a window that
// a benchmark builds without showing it.
QByteArray StandInSettings();
// What the settings file sends beyond the machine, one line each: a service or a dictionary
// server whose host is not loopback and that no proxy on loopback stands before, a proxy that is
// not on loopback.
QStringList AddressesBeyondTheMachine(const QString& iniFileName);

// Builds the main window with its settings file at iniFileName and shows it over the history and
// the panes that the user folders hold now; the panes have raised their creation events, and the
// window has painted its first frame and read the saved panes, when it returns. While the window reads its
// settings, the file holds them with the stand-ins' addresses for the keys it lacks; then it is the test's
// own file again, as it was (or missing). A file that names an address beyond the machine ends the test
// program with a message saying which.
std::unique_ptr<TfrmMain> ShowMainWindowOverData(const QString& iniFileName);

// As above, at a first start: the panes and the history that an earlier test left are gone.
inline std::unique_ptr<TfrmMain> ShowMainWindow(const QString& iniFileName) {
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zarnovel"))
        .removeRecursively();
    return ShowMainWindowOverData(iniFileName);
}

template <class Control> Control* Find(const QObject* form, const char* name) {
    auto* control = form->findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}
