#include "core/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>

QStringList ModuleLoader::Folders(const QString& programFolder) {
    const QString chosen = qEnvironmentVariable("ZN_MODULE_DIR");
    if (!chosen.isEmpty())
        return {QDir::cleanPath(chosen)};
    const QDir program(programFolder);
    return {QDir::cleanPath(program.filePath(QStringLiteral("lib/zarnovel"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../lib/zarnovel")))};
}

ModuleLoader::ModuleLoader(ModuleDescription description, const QStringList& folders)
    : m_description(std::move(description)) {
    const QString file = m_description.name + QStringLiteral(".so");
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(file);
        if (m_fileName.isEmpty() || QFileInfo::exists(candidate))
            m_fileName = candidate;
        if (QFileInfo::exists(candidate))
            break;
    }
}

// The module stays loaded for the rest of the run: its objects may still be in use.
ModuleLoader::~ModuleLoader() = default;

bool ModuleLoader::CheckInstalled() {
    if (!m_loader && !m_failure && !QFileInfo(m_fileName).isFile())
        m_failure = ModuleFailure{ModuleFailure::NotInstalled, m_description.package, {}, m_fileName};
    return !m_failure || m_failure->kind != ModuleFailure::NotInstalled;
}

QObject* ModuleLoader::LoadObject() {
    if (m_failure)
        return nullptr;
    if (m_loader)
        return m_loader->instance();
    if (!CheckInstalled())
        return nullptr;
    m_loader = std::make_unique<QPluginLoader>(m_fileName);
    QObject* object = m_loader->instance();
    if (!object)
        m_failure = Classify(m_loader->errorString());
    return object;
}

// The dynamic loader names the first library it could not map; a library of the module's own
// list is told with its package, anything else means the module itself is damaged.
ModuleFailure ModuleLoader::Classify(const QString& error) const {
    for (const ModuleLibrary& library : m_description.libraries)
        if (error.contains(library.soname + QLatin1Char(':')))
            return {ModuleFailure::LibraryMissing, library.package, library.soname, error};
    return {ModuleFailure::Broken, m_description.package, {}, error};
}
