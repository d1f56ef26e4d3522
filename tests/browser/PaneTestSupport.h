#pragma once

#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <functional>
#include <set>
#include <vector>

namespace orvel {

// The folders panel as the panes and the grid see it: a level and the rows selected in it.
class PaneFolderSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(level); }
    std::vector<MediaBrowserGroup*> groups() override
    {
        return level ? level->subgroups : std::vector<MediaBrowserGroup*> { };
    }

    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        if (group)
            group->retain();
        return group;
    }

    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
};

// The folders panel whose grid filters by the search pane's conditions, as the browser wires them.
class SearchingFolderSources : public PaneFolderSources {
public:
    void gradConditions(std::vector<MediaFileFindConditionBlock>& blocks) override
    {
        if (search)
            search->gradConditions(blocks);
    }
    bool testAgainstConditionList(
        MediaBrowserFile* item, std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* scratch) override
    {
        return item->testAgainstConditionList(blocks, scratch);
    }
    bool testsCatalogueConditions() override { return true; }

    MBSearchController* search { nullptr };
};

// A window with a preview grid whose list view selects, beside the panes' zone.
class PaneWindow {
public:
    explicit PaneWindow(MBPreviewContentSources* sources, Rectangle zoneFrame = { 0, 0, 300, 500 })
        : grid(sources)
    {
        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 1000, 700 });
        zone = new View;
        zone->setFrame(zoneFrame);
        zone->link(window);
        search = new TextField;
        search->retain();
        orientation = new Button;
        orientation->retain();
        grid.setQuickSearchField(search);
        grid.setSortOrientationButton(orientation);
        grid.setListView(ColumnListView::createColumnListView(window, &grid, 40, { 600, 0, 1000, 300 }, 0, false,
            false, nullptr));
    }
    ~PaneWindow()
    {
        grid.setListView(nullptr);
        grid.setQuickSearchField(nullptr);
        grid.setSortOrientationButton(nullptr);
        search->release();
        orientation->release();
        window->release();
    }

    // The display names the grid shows, in order.
    std::string shown()
    {
        std::string names;
        grid.lock();
        for (MediaBrowserFile* item : grid.displayFiles())
            names.append(names.empty() ? "" : " ").append(item->displayName().asCString());
        grid.unlock();
        return names;
    }

    RootView* window { nullptr };
    View* zone { nullptr };
    TextField* search { nullptr };
    Button* orientation { nullptr };
    MBPreviewController grid;
};

// Polls until the condition holds, for at most ten seconds.
inline bool eventually(const std::function<bool()>& condition)
{
    double deadline = Timer::timeStamp() + 10;
    while (!condition()) {
        if (Timer::timeStamp() > deadline)
            return false;
        Thread::sleep(0.005);
    }
    return true;
}

} // namespace orvel
