#pragma once

#include "core/String.h"

namespace orvel {

// Opens a URL in its default application (web pages in the user's browser); with `isFile`
// the text is a local path. Through the desktop's handlers, never through a shell.
void ShowURL(String url, bool isFile);

// An image-sequence path ("<folder>/(* IMAGE SEQUENCE)") names its folder on disk.
String withoutImageSequenceComponent(String path);

} // namespace orvel
