/*
 * Loads the spelling module and checks texts, posting each answer as a queued call to the
 * context's thread. Open sets the checker that later Check calls use; the generation and batch
 * numbers come back unchanged, so the receiver can match answers to requests.
 */
#include "mainwindow/SpellWorker.h"

#include <QMetaObject>

SpellWorker::SpellWorker(QStringList moduleFolders, QObject* context, OpenedFunction opened,
                         CheckedFunction checked)
    : m_moduleFolders(std::move(moduleFolders)), m_context(context), m_opened(std::move(opened)),
      m_checked(std::move(checked)) {}

SpellWorker::~SpellWorker() = default;

ModuleDescription SpellWorker::Module() {
    return {QStringLiteral("spelling"),
            QStringLiteral("zarnovel"),
            {{QStringLiteral("libhunspell-1.7.so.0"), QStringLiteral("libhunspell-1.7-0")}}};
}

void SpellWorker::Open(const SpellSetup& setup, quint64 generation) {
    if (!m_loader)
        m_loader = std::make_unique<ModuleLoader>(Module(), m_moduleFolders);
    Opened opened;
    opened.generation = generation;
    if (SpellModule* module = m_loader->Load<SpellModule>())
        opened.checker = module->Open(setup);
    else
        opened.failure = m_loader->Failure();
    // Replaced even after a failure, when it becomes null and ends the use of an earlier checker.
    m_checker = opened.checker;
    QMetaObject::invokeMethod(
        m_context, [opened, done = m_opened] { done(opened); }, Qt::QueuedConnection);
}

void SpellWorker::Check(quint64 batch, const QStringList& texts) {
    // Holds one entry per text, in order: without a checker, three texts give three empty lists.
    QList<QList<SpellRange>> ranges;
    ranges.reserve(texts.size());
    for (const QString& text : texts)
        ranges.append(m_checker ? m_checker->Misspelled(text) : QList<SpellRange>{});
    QMetaObject::invokeMethod(
        m_context, [batch, ranges = std::move(ranges), done = m_checked] { done(batch, ranges); },
        Qt::QueuedConnection);
}
