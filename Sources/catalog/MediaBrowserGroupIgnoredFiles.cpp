#include "catalog/FileMapAdditions.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"

namespace orvel {

void MediaBrowserGroup::unignoreTempGroupIgnoredFiles()
{
    if (!m_catalogue)
        return;
    std::set<MediaBrowserFile*> setAside;
    setAside.swap(ignoredFiles);
    bool isRoot = this == m_catalogue->rootGroup();
    FileMapAdditions added(content);
    for (MediaBrowserFile* item : setAside) {
        int urlID = item->urlID();
        // A group already holding the file keeps its one count of it.
        if (!MediaBrowserLibrary::isIgnoredURLID(urlID) && !files().count(urlID) && !added.holds(urlID)) {
            MediaBrowserFile* owned = m_catalogue->subscribeFile(item, false);
            // The root's map is the catalogue's own, which now holds the item; it counts no use.
            if (isRoot) {
                --owned->nGroup;
            } else {
                owned->retain();
                added.add(urlID, owned);
            }
        }
        item->release();
    }
    added.commit();
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->unignoreTempGroupIgnoredFiles();
}

void MediaBrowserGroup::collectIgnoredFiles(std::map<int, std::vector<MediaBrowserFile*>>& byURLID) const
{
    for (MediaBrowserFile* item : ignoredFiles)
        byURLID[item->urlID()].push_back(item);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->collectIgnoredFiles(byURLID);
}

} // namespace orvel
