#pragma once

#include "core/String.h"
#include "ui/Clipboard.h"

#include <vector>

namespace orvel {

class Object;
class Pasteboard;

// Writes an object to a system clipboard in the types other programs read: a canvas as an
// image, a string as text, catalogue items as file names with their paths as text, any other
// object as its text. A null object or an empty list writes nothing.
void CopyObjectToPasteboard(Object* object, Pasteboard& pasteboard, ClipboardSourceInfo info);

// The paths of other programs' files that the object stands for (an item, or a list of them;
// an image sequence as its folder), in order; empty for other objects.
std::vector<String> FilePathsOfObject(Object* object);

// A new clip made from the clipboard's content, file names before text: a List of catalogue
// items (note 2), a String (note 1), or null (note 0) when it holds neither.
Object* ObjectFromPasteboard(Pasteboard& pasteboard, ClipboardSourceInfo& info);

} // namespace orvel
