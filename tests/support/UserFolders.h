#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders at a temporary folder for the life of the object, so that no
// test reads or writes the real user's settings, data or key files.
class UserFolders {
public:
    UserFolders();
    ~UserFolders();
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    bool isValid() const { return m_home.isValid(); }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};
