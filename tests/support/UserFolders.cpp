/*
 * Moves HOME to a temporary folder and unsets the XDG variables, which would otherwise take
 * precedence over it; the destructor restores HOME.
 */
#include "support/UserFolders.h"

#include <QStandardPaths>

namespace {
const char* const XdgFolders[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
}

UserFolders::UserFolders() : m_oldHome(qgetenv("HOME")) {
    qputenv("HOME", m_home.path().toLocal8Bit());
    for (const char* name : XdgFolders)
        qunsetenv(name);
    QStandardPaths::setTestModeEnabled(true);
}

UserFolders::~UserFolders() {
    qputenv("HOME", m_oldHome);
}
