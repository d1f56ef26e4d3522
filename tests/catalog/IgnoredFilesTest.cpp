/*
 * Sets items aside in two groups and in the catalogue itself, leaves one URL ID ignored, then
 * checks that a single unignore pass empties all three sets and brings back the other items.
 */
#include "CatalogTestSupport.h"

#include "core/Thread.h"

using namespace orvel;

namespace {

// An item set aside at loading: held only by the set it is put in.
MediaBrowserFile* setAside(std::set<MediaBrowserFile*>& set, const char* path)
{
    MediaBrowserFile* item = newItem(path);
    item->retain();
    set.insert(item);
    return item;
}

} // namespace

TEST_F(CatalogueListTest, ItemsNoLongerIgnoredComeBackAndTheOthersLeave)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Ignored");
    MediaBrowserGroup* group = addGroup(catalogue, catalogue->rootGroup(), "G", { "/ignored/held.jpg" });
    MediaBrowserGroup* inner = addGroup(catalogue, group, "Inner");
    setAside(group->ignoredFiles, "/ignored/back.jpg");
    MediaBrowserFile* crashed = setAside(inner->ignoredFiles, "/ignored/crashed.jpg");
    // Already held by the group: it keeps one count.
    setAside(group->ignoredFiles, "/ignored/held.jpg");
    setAside(catalogue->ignoredFiles(), "/ignored/loose.jpg");
    // Of the four paths set aside, crashed.jpg alone stays ignored, so it is the one missing
    // afterwards.
    MediaBrowserLibrary::setIgnoredURLIDs({ crashed->urlID() });

    catalogue->lock(true);
    catalogue->unignoreTempGroupIgnoredFiles();
    catalogue->unlock(true);

    std::set<std::string> urls;
    for (auto& [urlID, item] : catalogue->items())
        urls.insert(item->url().asCString());
    EXPECT_EQ(urls, (std::set<std::string> { "/ignored/held.jpg", "/ignored/back.jpg", "/ignored/loose.jpg" }));
    // held.jpg was set aside while already in the group, so the two are held.jpg, once, and
    // back.jpg.
    EXPECT_EQ(group->content.size(), 2u);
    EXPECT_TRUE(inner->content.empty());
    EXPECT_TRUE(group->ignoredFiles.empty());
    EXPECT_TRUE(inner->ignoredFiles.empty());
    EXPECT_TRUE(catalogue->ignoredFiles().empty());
    // Set aside by the catalogue, not by a group, it comes back in no group.
    EXPECT_EQ(itemOf(catalogue, "/ignored/loose.jpg")->nGroup, 0);
    expectCatalogueInvariants(catalogue);
    // The ignored IDs are set through a static call, not per catalogue, so they are emptied before
    // the test ends.
    MediaBrowserLibrary::setIgnoredURLIDs({});
    catalogue->terminate();
    catalogue->release();
}
