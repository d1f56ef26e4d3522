#pragma once

namespace orvel {

// What the folders panel's path bar reads of a catalogue group besides its name (its
// asString()): the kind of group, which picks its icon. The catalogue's group class
// implements it; a path object without it shows as a plain group.
class FolderPathGroup {
public:
    enum GroupType : int {
        PlainGroup = 0,
        SmartGroup = 1,
        CatalogueRoot = 2,
        LastImportSet = 3,
        DiskFolderGroup = 4,
    };

    virtual ~FolderPathGroup() = default;
    virtual int groupType() const = 0;
};

} // namespace orvel
