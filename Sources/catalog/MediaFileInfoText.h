#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// The texts under which the built-in item fields are shown and offered as suggestions, in the
// current UI language. Numbers always use the point as decimal separator.

// "Movie", "Sound", "Image", "Not Imported", "Document"; "Unknown" for any other value.
String mediaTypeName(int mediaType);
// "999 Bytes", "1.50 KB", "2.50 MB", "1.00 GB": below 1000 (or negative) the bytes, then
// thousands, millions and billions with two decimals.
String fileSizeText(int64_t bytes);
// "hh:mm:ss" of the whole seconds; the hours are not limited to 24.
String durationText(double seconds);
// Truncated toward zero; NaN and values beyond the 64-bit range give 0.
int64_t truncatedToInt64(double value);
// The whole frames per second, truncated toward zero.
String framesPerSecondText(double fps);

} // namespace orvel
