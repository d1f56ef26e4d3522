#pragma once

#include "core/String.h"

namespace orvel {

class Object;

// Makes the object a file dropped from another program stands for in the application, retained
// once for the caller. The catalogue installs it when the libraries load.
using DroppedFileFactory = Object* (*)(const String& path);
void installDroppedFileFactory(DroppedFileFactory factory);
// Null when no factory is installed.
Object* objectForDroppedFile(const String& path);

} // namespace orvel
