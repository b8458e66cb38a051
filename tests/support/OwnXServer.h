#pragma once

#include <QProcess>

#include <memory>

// An Xvfb of the test program's own (1024 × 768), on which the program then shows its windows
// through Qt's xcb platform: call it before the application object is made. Ends the program with
// a message when Xvfb does not start.
std::unique_ptr<QProcess> StartOwnXServer();
