#pragma once

#include "recognition/TesseractEngine.h"

#include <QList>

#include <atomic>

// Debian's Arabic model reads Arabic-Indic digits as other, plausible Western numbers ("١٥٧" as
// "190", "١٨:٤٥" as "14:48") and cannot be made to give the Arabic-Indic digits back. So each
// word with a digit in a line of Arabic is read again by the English model allowing Western
// digits alone: a Western number reads back the same and sure, an Arabic-Indic one does not.
// A word that does not read back the same is marked as uncertain, so that no number is shown
// as another.
namespace ArabicDigits {
// The least confidence (0 to 100) of the read-back that keeps a number unmarked.
constexpr float SureConfidence = 85;
// `western` reads the same picture as the engine that read `words`.
TesseractEngine::Status Check(TesseractEngine& western, QList<ReadWord>& words,
                              const std::atomic<bool>* cancel);
} // namespace ArabicDigits
