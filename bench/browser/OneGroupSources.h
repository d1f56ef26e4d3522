#pragma once

#include "browser/MBPreviewContentSources.h"
#include "catalog/MediaBrowserGroup.h"

#include <set>
#include <vector>

namespace orvel::bench {

// The browser as the grid sees it: the first group of the level, selected.
class OneGroupSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& rows) override { rows = { 0 }; }
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(level); }
    std::vector<MediaBrowserGroup*> groups() override { return level->subgroups; }

    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        group->retain();
        return group;
    }

    MediaBrowserGroup* level { nullptr };
};

} // namespace orvel::bench
