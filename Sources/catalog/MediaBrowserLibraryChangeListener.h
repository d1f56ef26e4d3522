#pragma once

#include "catalog/ImportRefusal.h"
#include "core/String.h"

#include <vector>

namespace orvel {

class MediaBrowserGroup;

// What a catalogue tells the browser window of its changes. Calls arrive on the thread that
// made the change, after the catalogue's data lock was given back and under its listener lock
// for reading, so an implementer takes the view locks itself and must not register or
// unregister listeners of the same catalogue from inside a call. The catalogue never deletes
// a listener.
class MediaBrowserLibraryChangeListener {
public:
    // The group's content or subgroups changed.
    virtual void notifyMBGroupModified(MediaBrowserGroup* group) = 0;
    // The group's display is to be refreshed.
    virtual void notifyMBGroupRefresh(MediaBrowserGroup* group) = 0;
    // An item's properties changed after its preview arrived.
    virtual void notifyMBFileDidChange(String url) = 0;
    // A new preview of the file is in the preview cache.
    virtual void notifyMBNewPreviewCached(String url, bool flag) = 0;
    // The metadata of these files changed.
    virtual void notifyMBMetadataChanged(std::vector<int>& urlIDs, bool flag) = 0;
    // The file of this URL id now lives at the new path.
    virtual void notifyMBFileWasMoved(String newPath, int urlID) = 0;
    // The file is about to be moved or renamed: let go of its media.
    virtual void notifyMBFileShouldNotBeUsed(int urlID) = 0;
    // The last-import map was emptied.
    virtual void notifyMBLastImportCleared() = 0;
    // Show this group selected with its name open for editing.
    virtual void notifyMBSelectAndEditGroup(MediaBrowserGroup* group) = 0;
    // The current catalogue was replaced by one that finished loading.
    virtual void notifyMBNewLibraryLoaded() = 0;
    virtual void notifyMetadataGroupChanged() = 0;
    // An import has ended and passed over these files; none when it took every file.
    virtual void notifyMBImportRefused(const ImportRefusals&) { }
    // The file of an item read before could not be read now, for this reason; the item keeps
    // what the catalogue knew of it.
    virtual void notifyMBFileUnreadable(String, String) { }

protected:
    // Listeners are not deleted through this interface.
    ~MediaBrowserLibraryChangeListener() = default;
};

// Told of the progress of a background load; it reads the percent from the catalogues.
class MediaBrowserLoadingPercentListener {
public:
    virtual void notifyLibraryLoadingPercentChanged() = 0;

protected:
    ~MediaBrowserLoadingPercentListener() = default;
};

} // namespace orvel
