#pragma once

#include "core/FlatMap.h"

namespace orvel {

class MediaBrowserFile;

// Catalogue items by the media server's id of their path, in id order: a group's content, a
// catalogue's items and its last import. One sorted vector: a 100,000-item group costs 16 bytes
// an item instead of a tree node. Many items go in through the range insert and out through
// eraseIf; a loop of single insertions or erasures is quadratic.
using FilesByURLID = FlatMap<int, MediaBrowserFile*>;

} // namespace orvel
