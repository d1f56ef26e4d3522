#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"

namespace orvel {

namespace {

// The import leaves the catalogue's last import alone: a folder's own changes are no import.
constexpr int diskFolderImportFlags = 2;

} // namespace

void MediaBrowserGroup::importNewDiskFiles(const std::set<String, StringLess>& foundPaths)
{
    if (!m_catalogue)
        return;
    std::set<String, StringLess> held;
    for (auto& [urlID, item] : content)
        held.insert(item->url());
    std::vector<Object*> newItems;
    MediaServer* server = MediaServer::server();
    for (const String& path : foundPaths) {
        if (held.count(path))
            continue;
        auto* item = new MediaBrowserFile;
        item->setURL(path, true);
        item->retain();
        newItems.push_back(item);
        // The path may hold another file than the one a media or a stored preview was made of.
        server->reloadMedia(server->urlToID(path, false), false, false);
        if (MediaPreviewCache* cache = server->previewCache())
            cache->removePreview(path);
    }
    if (newItems.empty())
        return;
    m_catalogue->importFiles(newItems, this, diskFolderImportFlags, nullptr);
    for (Object* item : newItems)
        item->release();
}

void MediaBrowserLibrary::rebuildDiskFolders()
{
    lock(true);
    rebuildDiskFolders(m_rootGroup);
    unlock(true);
}

void MediaBrowserLibrary::rebuildDiskFolders(MediaBrowserGroup* group)
{
    for (MediaBrowserGroup* subgroup : group->subgroups) {
        subgroup->rebuildDiskFolder();
        rebuildDiskFolders(subgroup);
    }
}

} // namespace orvel
