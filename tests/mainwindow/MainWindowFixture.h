#pragma once

#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "support/ModalAnswer.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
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

// Builds the main window with its settings file at iniFileName and shows it over the history and
// the panes that the user folders hold now; the panes have raised their creation events when it
// returns.
inline std::unique_ptr<TfrmMain> ShowMainWindowOverData(const QString& iniFileName) {
    auto form = std::make_unique<TfrmMain>(iniFileName);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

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
