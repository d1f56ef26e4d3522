#include "catalog/MediaBrowserGroup.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/RWLockGuards.h"
#include "thesaurus/MBThesaurus.h"

namespace orvel {

void MediaBrowserGroup::rebuildSmartFolder()
{
    if (type != SMARTGROUP || !smartRebuild)
        return;
    smartRebuild = false;
    for (auto& [urlID, item] : content) {
        if (m_catalogue)
            m_catalogue->unsubscribeFile(item);
        item->release();
    }
    content.clear();
    if (m_superGroup)
        rebuildSmartFolder(m_superGroup);
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->rebuildSmartFolder();
}

void MediaBrowserGroup::rebuildSmartFolder(MediaBrowserGroup* source)
{
    if (!m_catalogue)
        return;
    // The group's own content, met as one of its super group's subgroups, satisfies its
    // conditions and is held already.
    if (source != this) {
        auto* keywordCache = new Dictionary;
        keywordCache->retain();
        MBThesaurus* thesaurus = MBThesaurus::defaultThesaurus();
        {
            ReadLockHold hold(thesaurus->treeLock);
            for (auto& [urlID, item] : source->files()) {
                int id = item->urlID();
                // The source is walked in id order: an id above every one held is not held.
                bool held = !content.empty() && content.rbegin()->first >= id && content.count(id);
                if (held || !item->testAgainstConditionList(conditions, keywordCache))
                    continue;
                MediaBrowserFile* owned = m_catalogue->subscribeFile(item, false);
                owned->retain();
                int ownedID = owned->urlID();
                if (content.empty() || content.rbegin()->first < ownedID)
                    content.emplace_hint(content.end(), ownedID, owned);
                else
                    content[ownedID] = owned;
            }
        }
        keywordCache->release();
    }
    for (MediaBrowserGroup* subgroup : source->subgroups)
        rebuildSmartFolder(subgroup);
}

} // namespace orvel
