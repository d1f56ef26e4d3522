/*
 * Looks through the selected files in order for the first whose metadata yields a web map address,
 * and hands that address to webMapOpener. The address is built under the catalogue lock and opened
 * after its release; without a catalogue, an address or an opener, nothing happens.
 */
#include "browser/panes/MBApplyMetadataController.h"

#include "browser/panes/MBWebMapLocation.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/Workspace.h"

namespace orvel {

std::function<void(const String&)> MBApplyMetadataController::webMapOpener
    = [](const String& address) { ShowURL(address, false); };

void MBApplyMetadataController::locate()
{
    String address;
    {
        GetCurrentLibraryAutoRelease current;
        if (!current.library)
            return;
        std::vector<MediaBrowserFile*> files;
        current.library->lock(true);
        selectedFiles(files);
        for (MediaBrowserFile* item : files) {
            address = MBWebMapLocation::addressFor(item->getFileMetadata(), defaultLanguage());
            if (!address.isEmpty())
                break;
        }
        // A separate loop, because the search may stop early while selectedFiles retained each
        // item for the caller.
        for (MediaBrowserFile* item : files)
            item->release();
        current.library->unlock(true);
    }
    // The desktop may take its time to start a browser: no catalogue lock is held meanwhile.
    if (!address.isEmpty() && webMapOpener)
        webMapOpener(address);
}

} // namespace orvel
