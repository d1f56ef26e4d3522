/*
 * Answers the "catalogues" command with one JSON object per open catalogue. The command copies the
 * global list and retains its entries under librariesLock, lets go of that lock, then describes
 * and releases the catalogues one after another. describe holds a catalogue's own data lock only
 * while it counts items, so the state, dirty flag and thread count are read later and may be newer
 * than the counts.
 */
#include "app/control/CatalogueQuery.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaType.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

namespace {

const char* loadStateName(int state)
{
    switch (state) {
    case LibraryLoadingInBackground:
        return "loading";
    case LibraryLoaded:
        return "loaded";
    default:
        return "not loaded";
    }
}

nlohmann::json describe(MediaBrowserLibrary& catalogue, bool current)
{
    catalogue.lock(false);
    size_t items = catalogue.items().size();
    // Items whose first read has not reached the catalogue yet: an import ends with the last.
    size_t unread = 0;
    // The comparison adds 1 or 0: of five items with two still at MediaTypeNotImported, "unread"
    // is 2.
    for (const auto& [urlID, item] : catalogue.items())
        unread += item->mediaType == MediaTypeNotImported;
    catalogue.unlock(false);
    return { { "name", catalogue.name().asCString() }, { "path", catalogue.filePath(".tyd").asCString() },
        { "state", loadStateName(catalogue.loadState()) }, { "items", items }, { "unread", unread },
        { "dirty", catalogue.isDirty() },
        { "workingThreads", catalogue.workingThreads() },
        { "current", current } };
}

} // namespace

void CatalogueQuery::add()
{
    ControlCommands::add("catalogues", [](const nlohmann::json&) {
        std::vector<MediaBrowserLibrary*> catalogues;
        MediaBrowserLibrary* current = nullptr;
        MediaBrowserLibrary::librariesLock.lock();
        catalogues = MediaBrowserLibrary::itsLibraries;
        // These references let the catalogues be used after the list lock is gone; the release in
        // the loop below pairs with each.
        for (MediaBrowserLibrary* catalogue : catalogues)
            catalogue->retain();
        // Not retained, because it is only compared by address with the entries above.
        current = MediaBrowserLibrary::itsCurrentLibrary;
        MediaBrowserLibrary::librariesLock.unlock();
        // Described with no list lock held: a catalogue's data lock comes after it.
        nlohmann::json all = nlohmann::json::array();
        for (MediaBrowserLibrary* catalogue : catalogues) {
            all.push_back(describe(*catalogue, catalogue == current));
            catalogue->release();
        }
        return all;
    });
}

} // namespace orvel
