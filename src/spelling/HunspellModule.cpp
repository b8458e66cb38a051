/*
 * Builds a Hunspell checker from the given setup and passes its ownership to the caller.
 */
#include "spelling/HunspellModule.h"

#include "spelling/HunspellChecker.h"

std::unique_ptr<SpellChecker> HunspellModule::Open(const SpellSetup& setup) {
    return std::make_unique<HunspellChecker>(setup);
}
