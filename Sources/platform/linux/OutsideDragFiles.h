#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class Object;

// The files of other programs that dragged objects stand for, for a drag that leaves the
// program. Only the layer that knows the program's items can tell: it installs the answer
// when the libraries load. Without one, no drag leaves the program.
using OutsideDragFilePaths = std::vector<String> (*)(const std::vector<Object*>& objects);
void installOutsideDragFilePaths(OutsideDragFilePaths);
std::vector<String> outsideDragFilePaths(const std::vector<Object*>& objects);

} // namespace orvel
