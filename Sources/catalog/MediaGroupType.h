#pragma once

namespace orvel {

// Where a group's content comes from.
enum MediaGroupType : int {
    // Its own content.
    GROUP = 0,
    // Its content as its search conditions last filled it.
    SMARTGROUP = 1,
    // The catalogue's whole item map: the root group.
    LIBRARY = 2,
    // The catalogue's last-import map.
    LASTIMPORTS = 3,
    // The media files that lie directly in its folder.
    DISKGROUP = 4,
};

} // namespace orvel
