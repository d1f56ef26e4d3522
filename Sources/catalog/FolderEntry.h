#pragma once

#include "core/String.h"

namespace orvel {

// What an entry of a listed folder is, classified without following a final link, so that a
// walk never enters a linked folder and an entry that vanished since the listing is passed
// over. FIFOs, sockets and devices are special: opening one can block a reader for ever, so
// none becomes an item. A package (a folder the file layer takes for a file) is `other`.
class FolderEntry {
public:
    enum class Kind { gone, link, folder, special, other };

    static Kind kindOf(const String& path);
};

} // namespace orvel
