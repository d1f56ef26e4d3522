#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// A file an import passed over, and why, in words for the user.
struct ImportRefusal {
    String path;
    String reason;
};

using ImportRefusals = std::vector<ImportRefusal>;

} // namespace orvel
