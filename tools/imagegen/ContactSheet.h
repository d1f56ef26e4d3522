#pragma once

#include "ImageSet.h"

#include <string>

namespace imagegen {

// A PNG of every image: masks tinted as the program tints them, on the dark scheme and on the light one, small
// images enlarged; then the layered folder icons put together as the folder cells draw them.
bool writeContactSheet(const std::string& path, const ImageSet& set);

} // namespace imagegen
