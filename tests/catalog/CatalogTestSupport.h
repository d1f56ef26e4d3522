#pragma once

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "media/AppIntrospect.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvel {

// Writes down every call it receives, as "operation:argument".
class RecordingListener : public MediaBrowserLibraryChangeListener {
public:
    void notifyMBGroupModified(MediaBrowserGroup* group) override { note("modified", group->name); }
    void notifyMBGroupRefresh(MediaBrowserGroup* group) override { note("refresh", group->name); }
    void notifyMBFileDidChange(String url) override { note("fileChanged", url); }
    void notifyMBNewPreviewCached(String url, bool) override { note("previewCached", url); }
    void notifyMBMetadataChanged(std::vector<int>&, bool) override { note("metadata", std::string()); }
    void notifyMBFileWasMoved(String path, int urlID) override
    {
        note("moved", path.asCString() + "#" + std::to_string(urlID));
    }
    void notifyMBFileShouldNotBeUsed(int urlID) override { note("letGo", std::to_string(urlID)); }
    void notifyMBLastImportCleared() override { note("lastImportCleared", std::string()); }
    void notifyMBSelectAndEditGroup(MediaBrowserGroup* group) override { note("edit", group->name); }
    void notifyMBNewLibraryLoaded() override { note("loaded", std::string()); }
    void notifyMetadataGroupChanged() override { note("metadataGroup", std::string()); }
    void notifyMBFileUnreadable(String url, String reason) override
    {
        note("unreadable", url.asCString() + " " + reason.asCString());
    }

    std::vector<std::string> calls()
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }

private:
    void note(const char* operation, const String& argument) { note(operation, argument.asCString()); }
    void note(const char* operation, const std::string& argument)
    {
        std::lock_guard guard(m_lock);
        m_calls.push_back(std::string(operation) + ":" + argument);
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
};

// A step of a table that changes the catalogue as the program does: under its write lock.
inline std::function<void()> underCatalogueLock(MediaBrowserLibrary* catalogue, std::function<void()> change)
{
    return [catalogue, change] {
        catalogue->lock(true);
        change();
        catalogue->unlock(true);
    };
}

// One condition of a search or a smart group, its value parsed as the program parses it.
// A new preview stored with the entries read from its file, as the preview cache hands it on:
// the entries become the file's record first, then the catalogue hears of it.
inline void previewCachedWithEntries(MediaBrowserLibrary* catalogue, const String& url, MediaPreview* preview,
    const std::vector<PreviewMetadata>& entries)
{
    bool fieldsAdded = MediaBrowserLibrary::takeNewPreviewEntries(url, preview, entries);
    catalogue->newPreviewCached(url, preview, fieldsAdded);
}

inline MediaFileFindConditionBlockField conditionOf(int fieldID, int condition, const char* value)
{
    MediaFileFindConditionBlockField field;
    field.MetadataID = fieldID;
    field.Condition = condition;
    field.setValue(String(value));
    return field;
}

// An item of the given path, floating.
inline MediaBrowserFile* newItem(const char* path)
{
    auto* item = new MediaBrowserFile;
    item->setURL(String(path), false);
    return item;
}

// A named catalogue, retained once by the caller.
// The item's position in a hand-sorted group; -1 where it has none.
inline int manualPositionOf(const MediaBrowserFile* item, int sorterID)
{
    auto found = item->manualPositions().find(sorterID);
    return found != item->manualPositions().end() ? found->second : -1;
}

inline MediaBrowserLibrary* newCatalogue(const char* name)
{
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->setName(String(name));
    catalogue->retain();
    return catalogue;
}

// A group added under `parent`, holding the catalogue's own objects for these paths.
inline MediaBrowserGroup* addGroup(MediaBrowserLibrary* catalogue, MediaBrowserGroup* parent, const char* name,
    std::vector<const char*> paths = { }, MediaGroupType type = GROUP)
{
    auto* group = new MediaBrowserGroup(catalogue, parent);
    group->name = String(name);
    group->type = type;
    for (const char* path : paths) {
        MediaBrowserFile* offered = newItem(path);
        MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
        if (item != offered)
            deleteObject(offered);
        item->retain();
        group->content[item->urlID()] = item;
    }
    parent->appendSubgroup(group);
    return group;
}

// The catalogue's item for a path; null when it holds none.
inline MediaBrowserFile* itemOf(MediaBrowserLibrary* catalogue, const char* path)
{
    for (auto& [urlID, item] : catalogue->items())
        if (item->url() == String(path))
            return item;
    return nullptr;
}

// The model's invariants: every counted group of the tree holds the catalogue's very objects,
// and every item's use count is the number of those groups holding it plus the last import.
inline void expectCatalogueInvariants(MediaBrowserLibrary* catalogue)
{
    std::map<int, int> holders;
    std::vector<MediaBrowserGroup*> pending { catalogue->rootGroup() };
    while (!pending.empty()) {
        MediaBrowserGroup* group = pending.back();
        pending.pop_back();
        EXPECT_EQ(group->catalogue(), catalogue) << group->name.asCString();
        for (MediaBrowserGroup* subgroup : group->subgroups) {
            EXPECT_EQ(subgroup->superGroup(), group) << subgroup->name.asCString();
            pending.push_back(subgroup);
        }
        if (!group->counted)
            continue;
        for (auto& [urlID, item] : group->content) {
            auto owned = catalogue->items().find(urlID);
            ASSERT_NE(owned, catalogue->items().end()) << item->url().asCString();
            EXPECT_EQ(owned->second, item) << "a copy instead of the catalogue's item: " << item->url().asCString();
            ++holders[urlID];
        }
    }
    for (auto& [urlID, item] : catalogue->itsLastImportFiles())
        ++holders[urlID];
    for (auto& [urlID, item] : catalogue->items())
        EXPECT_EQ(item->nGroup, holders[urlID]) << item->url().asCString();
}

// Leaves the process-wide catalogue list and the current catalogue empty after each test.
class CatalogueListTest : public testing::Test {
protected:
    void TearDown() override
    {
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
    }
};

// Starts a run as the program does, after a previous run that ended properly or not (then it
// left its running marker). The run's own marker then exists until `AppIntrospect::finish`.
inline void startRunAfter(bool previousEndedProperly)
{
    AppIntrospect::finish();
    if (!previousEndedProperly)
        String("Running").writeToFile(AppIntrospect::runningMarkerPath());
    AppIntrospect::begin();
}

} // namespace orvel
