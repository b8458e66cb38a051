/*
 * Swaps the application's Qt translation, holding at most one translator at a time. The old one
 * goes first, so English and a failed load both leave Qt's built-in texts.
 */
#include "langres/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

bool QtTexts::Apply(const QString& language) {
    if (Installed()) {
        QCoreApplication::removeTranslator(Installed().get());
        Installed().reset();
    }
    if (language.isEmpty() || language.startsWith(QLatin1String("en")))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator takes no ownership, so the translator is kept here for as long as it is
    // installed.
    Installed() = std::move(translator);
    return true;
}
