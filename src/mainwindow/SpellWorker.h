#pragma once

#include "core/ModuleLoader.h"
#include "spelling/SpellChecker.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// The thread of a pane's spelling: it loads the spelling module and its dictionaries (the Arabic
// one takes a noticeable time) and checks the texts it is given, so that neither ever holds up
// the GUI thread. Its calls are queued to it from the GUI thread; its answers come back through
// the callbacks, queued to the given context on the GUI thread.
class SpellWorker : public QObject {
    Q_OBJECT
public:
    struct Opened {
        std::shared_ptr<SpellChecker> checker; // null when the module cannot be loaded
        std::optional<ModuleFailure> failure;
        quint64 generation = 0;
    };
    using OpenedFunction = std::function<void(const Opened&)>;
    using CheckedFunction = std::function<void(quint64 batch, const QList<QList<SpellRange>>& ranges)>;

    SpellWorker(QStringList moduleFolders, QObject* context, OpenedFunction opened, CheckedFunction checked);
    ~SpellWorker() override;

    // In the worker's thread.
    void Open(const SpellSetup& setup, quint64 generation);
    void Check(quint64 batch, const QStringList& texts);

    static ModuleDescription Module();

private:
    QStringList m_moduleFolders;
    QObject* m_context;
    OpenedFunction m_opened;
    CheckedFunction m_checked;
    std::unique_ptr<ModuleLoader> m_loader;
    std::shared_ptr<SpellChecker> m_checker;
};
