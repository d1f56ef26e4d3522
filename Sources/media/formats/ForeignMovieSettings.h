#pragma once

#include "core/Data.h"

namespace orvel {

class Dictionary;

// Replaces `field` by a copy of the Data under `key`; leaves it when the key holds none.
void copyDataEntry(Dictionary*, const char* key, Data& field);

// Compressor settings stored by another system cannot be read by FFmpeg: they are kept and
// ignored, and the first such dictionary of a run says so once on the standard error.
void reportForeignMovieSettings(const char* kind);

} // namespace orvel
