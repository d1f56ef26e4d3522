#include "catalog/MediaBrowserLibrary.h"

#include "catalog/MediaBrowserGroup.h"

namespace orvel {

void MediaBrowserLibrary::rebuildSmartFolders()
{
    lock(true);
    for (MediaBrowserGroup* group : m_rootGroup->subgroups)
        group->rebuildSmartFolder();
    unlock(true);
}

} // namespace orvel
