#pragma once

#include "core/String.h"

namespace orvel {

// Moves a file that could not be read to the first free name beside it (".unreadable", then
// ".unreadable-2" up to "-100"), so that what the user had is kept for repair and is never
// written over. False when it could not be moved; on success `aside` receives the new path.
bool moveUnreadableFileAside(const String& path, String& aside);

} // namespace orvel
