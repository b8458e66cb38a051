#pragma once

#include <QList>
#include <QObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A library that a module needs and a user may lack, with the Debian package that installs it.
struct ModuleLibrary {
    QString soname; // "libQt6PrintSupport.so.6"
    QString package;
};

// A module: a small shared library beside the programs that holds one command's work, so that
// the window neither links nor loads it before the command is first used.
struct ModuleDescription {
    QString name;    // the file is <name>.so in the module folder
    QString package; // the Debian package that installs the module itself
    QList<ModuleLibrary> libraries;
};

// Why a module cannot be used, in parts that a message is made of.
struct ModuleFailure {
    enum Kind {
        NotInstalled,   // no module file
        LibraryMissing, // a library under it is missing or unreadable
        Broken,         // the file is there but is not a module of this program
    };
    Kind kind = NotInstalled;
    QString package; // what to install
    QString library; // LibraryMissing: the library's name
    QString detail;  // the loader's own words
};

// Finds a module in the module folder and loads it on the first Load(); later calls give the
// same object, or the same failure.
class ModuleLoader {
public:
    // Where modules are looked for, in order: $ZN_MODULE_DIR alone when it is set; otherwise
    // lib/zarnovel in the program's folder (the build folder, a portable copy), then
    // ../lib/zarnovel beside it (an install: /usr/bin and /usr/lib/zarnovel).
    static QStringList Folders(const QString& programFolder);

    explicit ModuleLoader(ModuleDescription description, const QStringList& folders);
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    const ModuleDescription& Description() const { return m_description; }
    // The first folder's file when no folder holds it.
    QString FileName() const { return m_fileName; }
    // Only looks at the folder, and loads nothing: false, with the failure, when the file is missing.
    bool CheckInstalled();

    // The module's object, which implements the interface `Interface` (Q_DECLARE_INTERFACE);
    // nullptr after a failure.
    template <class Interface> Interface* Load() {
        Interface* found = qobject_cast<Interface*>(LoadObject());
        if (!found && !m_failure)
            m_failure = ModuleFailure{
                ModuleFailure::Broken, m_description.package, {}, QStringLiteral("wrong interface")};
        return found;
    }
    const std::optional<ModuleFailure>& Failure() const { return m_failure; }

private:
    QObject* LoadObject();
    ModuleFailure Classify(const QString& error) const;

    ModuleDescription m_description;
    QString m_fileName;
    std::unique_ptr<QPluginLoader> m_loader;
    std::optional<ModuleFailure> m_failure;
};
