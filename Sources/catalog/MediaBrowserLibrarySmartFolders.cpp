#include "catalog/MediaBrowserLibrary.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MediaBrowserGroup.h"

namespace orvel {

void MediaBrowserLibrary::rebuildSmartFolders()
{
    lock(true);
    // One index for every group rebuilt, made when the first needs it.
    std::shared_ptr<const CatalogueSearchIndex> index;
    for (MediaBrowserGroup* group : m_rootGroup->subgroups) {
        if (group->type != SMARTGROUP || !group->smartRebuild)
            continue;
        if (!index)
            index = searchIndex();
        group->rebuildSmartFolderWith(index);
    }
    unlock(true);
}

} // namespace orvel
