#pragma once

#include "core/ReadableTypes.h"

namespace orvel {

// What a view template may build: the toolkit's views and nothing else.
const ReadableTypes& viewTemplateTypes();

} // namespace orvel
