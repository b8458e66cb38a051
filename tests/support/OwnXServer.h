#pragma once

#include <QProcess>

#include <memory>

// An Xvfb of the test program's own (1024 × 768), on which the program then shows its windows
// through Qt's xcb platform: call it before the application object is made. Ends the program with
// a message when Xvfb does not start. With several `monitors`, the screen is that many 1024 × 768
// monitors side by side (RandR monitors of one wide screen, which Qt reports as its screens).
std::unique_ptr<QProcess> StartOwnXServer(int monitors = 1);
