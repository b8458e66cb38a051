#pragma once

#include <QStringList>

#include <functional>

// Runs `action` in a forked child of the test process and gives back the lines it reported, so
// that a test can make a failure happen for real (a resource limit) without harming the test
// process itself. The child runs nothing of the test framework: the action reports, the test
// checks. A child that ends without reporting gives one line beginning with "<child".
//
// In the child no file may grow beyond `limitBytes` and SIGXFSZ is ignored: a write that crosses
// the limit stops part-way with "File too large", as a write to a full disk does.
QStringList RunUnderFileSizeLimit(qint64 limitBytes, const std::function<QStringList()>& action);
