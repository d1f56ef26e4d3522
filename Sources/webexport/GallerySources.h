#pragma once

#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserGroup;
class MediaBrowserLibrary;

// What the export dialog asks its browser window for: the catalogue and the two selections a
// gallery can be made of. The browser window implements it (its folders panel and preview
// grid); tests give their own.
class GallerySources {
public:
    virtual ~GallerySources() = default;
    // The current catalogue, retained for the caller; null when there is none.
    virtual MediaBrowserLibrary* currentCatalogue() = 0;
    // The folders panel's selected groups; with none selected, the group of the current level.
    // Not retained: the caller holds the catalogue's read lock while it uses them.
    virtual std::vector<MediaBrowserGroup*> selectedGroups() = 0;
    // The items the preview grid shows, or only the selected ones, in the grid's order; not
    // retained either.
    virtual std::vector<MediaBrowserFile*> gridFiles(bool selectedOnly) = 0;
};

} // namespace orvel
