#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class Canvas;
class Object;

// The files of other programs that dragged objects stand for, for a drag that leaves the
// program. Only the layer that knows the program's items can tell: it installs the answer
// when the libraries load. Without one, no drag leaves the program.
using OutsideDragFilePaths = std::vector<String> (*)(const std::vector<Object*>& objects);
void installOutsideDragFilePaths(OutsideDragFilePaths);
std::vector<String> outsideDragFilePaths(const std::vector<Object*>& objects);

// The picture that such a drag shows beside the pointer, as a new canvas the caller deletes;
// installed by the same layer. Null without one: the drag shows its cursor only.
using OutsideDragPicture = Canvas* (*)(const std::vector<Object*>& objects);
void installOutsideDragPicture(OutsideDragPicture);
Canvas* outsideDragPicture(const std::vector<Object*>& objects);

} // namespace orvel
