#pragma once

#include <QString>

#include <vector>

// Writes 16-bit mono PCM as a WAV file, through a temporary file that replaces `fileName` only when
// whole. Empty on success, otherwise why not.
QString WriteWaveFile(const QString& fileName, const std::vector<short>& samples, int sampleRate);
