#pragma once

#include "CatalogTestSupport.h"

#include "core/Data.h"
#include "core/Dictionary.h"
#include "media/MediaServer.h"
#include "media/MediaTestSupport.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "platform/TemporaryFolder.h"

#include <string>
#include <utility>

namespace orvel {

// The XML text of an object: two objects with the same text hold the same values.
inline std::string xmlOf(const Object* object)
{
    Data text;
    text.mode = StreamModeXML;
    text.writeObject(object);
    return std::string(reinterpret_cast<const char*>(text.bytes()), size_t(text.size()));
}

// Everything a catalogue file and the dictionary form carry, as comparable text.
inline std::string contentOf(MediaBrowserLibrary* catalogue)
{
    Dictionary* form = catalogue->asDictionary();
    std::string text = xmlOf(form);
    form->release();
    return text;
}

// A small catalogue with something of every kind: nested and smart groups, a disk-folder group
// of a folder that is not there (so it keeps its items), an item in two groups, one in no group,
// one in the last import only, user fields and values, manual positions, alternative images,
// URLs that need care when split into folder and name, and custom layouts.
inline void fillFixture(MediaBrowserLibrary* catalogue)
{
    MediaBrowserGroup* root = catalogue->rootGroup();
    MediaBrowserGroup* trips = addGroup(catalogue, root, "Trips", { "/Volumes/Disk/a/b.jpg", "/x/y/", "/root.jpg" });
    trips->sortID = catalogue->takeGroupSorterID();
    trips->altName = String("Travels");
    trips->altImage = MediaServer::server()->urlToID(String("/Volumes/Disk/a/b.jpg"), false);
    MediaBrowserGroup* summer = addGroup(catalogue, trips, "Été", { "/Volumes/Disk/a/c.mov", "/Volumes/Disk/a/b.jpg" });
    summer->sortID = catalogue->takeGroupSorterID();
    MediaBrowserGroup* disk = addGroup(catalogue, root, "Disk", { "/gone/folder/d.jpg" }, DISKGROUP);
    disk->path = String("/gone/folder");
    MediaBrowserGroup* smart = addGroup(catalogue, root, "Smart", { }, SMARTGROUP);
    MediaFileFindConditionBlock block;
    block.AnyField = true;
    block.Extend = false;
    block.Flags = 6;
    block.Conditions = { conditionOf(0x01000001, 1, "beach"), conditionOf(0x0100000A, 7, "12abc"),
        conditionOf(0x02000219, 10, "Sea/Boats") };
    smart->conditions = { block, MediaFileFindConditionBlock() };

    MediaBrowserFile* photo = itemOf(catalogue, "/Volumes/Disk/a/b.jpg");
    photo->mediaType = MediaTypeImage;
    photo->width = 4000;
    photo->height = 3000;
    photo->fileSize = 5'000'000'000LL;
    photo->rate = 4;
    photo->orientation = 7;
    photo->creationDate = Date { 5, 3, 2007, 9, 7, 14 };
    photo->modifDate = Date { 31, 12, 2020, 59, 59, 23 };
    photo->userMetadata[3] = MBMetadata::stringToKey(String("Anna"));
    photo->userMetadata[4] = MBMetadata::stringToKey(String(""));
    photo->changeManualPositions()[trips->sortID] = 2;
    photo->changeManualPositions()[summer->sortID] = 0;
    photo->setAlternativeImages({ MediaServer::server()->urlToID(String("/alt/one.jpg"), false),
        MediaServer::server()->urlToID(String("/Volumes/Disk/a/c.mov"), false) });
    MediaBrowserFile* movie = itemOf(catalogue, "/Volumes/Disk/a/c.mov");
    movie->mediaType = MediaTypeMovie;
    movie->setVideoCodec(String("H.264"));
    movie->setSoundCodec(String("AAC"));
    movie->setDuration(12.5);
    movie->setFps(29.97);
    movie->userMetadata[3] = MBMetadata::stringToKey(String("Anna"));
    itemOf(catalogue, "/x/y/")->setSoundCodec(String("H.264"));

    MediaBrowserFile* alone = catalogue->subscribeFile(newItem("/alone/e.png"), false);
    catalogue->unsubscribeFile(alone);
    MediaBrowserFile* imported = catalogue->subscribeFile(newItem("/imports/f.jpg"), false);
    imported->retain();
    catalogue->itsLastImportFiles()[imported->urlID()] = imported;
    MediaBrowserFile* both = itemOf(catalogue, "/root.jpg");
    both->retain();
    ++both->nGroup;
    catalogue->itsLastImportFiles()[both->urlID()] = both;

    catalogue->userFieldIDs() = { 3, 4, 0x02000005 };
    catalogue->userFieldNames() = { { 3, String("Person") }, { 4, String("Place") }, { 0x02000005, String("Store's") } };
    catalogue->setNextUserFieldID(5);
    catalogue->customLayouts() = { { String("People"), { 3, 0x01000001 } }, { String("Empty"), { } } };
}

// The media server and a catalogue folder for one test.
class CatalogueFileTestBase : public CatalogueListTest {
protected:
    void SetUp() override
    {
        setenv("HOME", folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        MediaBrowserLibrary::setLibrariesPath(String((folder / "Catalogs").c_str()));
        std::filesystem::create_directories(folder / "Catalogs");
    }
    void TearDown() override
    {
        for (MediaBrowserLibrary* catalogue : made) {
            catalogue->terminate();
            catalogue->release();
        }
        MediaBrowserLibrary::setLibrariesPath(String());
        CatalogueListTest::TearDown();
    }
    MediaBrowserLibrary* catalogue(const char* name)
    {
        made.push_back(newCatalogue(name));
        return made.back();
    }
    MediaBrowserLibrary* fixture(const char* name)
    {
        MediaBrowserLibrary* filled = catalogue(name);
        fillFixture(filled);
        return filled;
    }
    // The fixture and a group "Many" of `count` items of every kind. Names, values and codecs
    // come back in later items and some first appear there, folders run on across the places
    // where a file's records are split into ranges, and alternatives, manual positions and
    // last imports lie on some, so that records differ in length and every pool is used.
    std::pair<MediaBrowserLibrary*, MediaBrowserGroup*> manyItems(const char* name, int count)
    {
        MediaBrowserLibrary* filled = fixture(name);
        MediaBrowserGroup* many = addGroup(filled, filled->rootGroup(), "Many");
        many->sortID = filled->takeGroupSorterID();
        for (int index = 0; index < count; ++index) {
            std::string path = "/Pictures/" + std::to_string(index / 700) + "/IMG_" + std::to_string(index % 9000) + ".jpg";
            MediaBrowserFile* item = filled->subscribeFile(newItem(path.c_str()), false);
            item->mediaType = index % 5 ? MediaTypeImage : MediaTypeMovie;
            item->width = 1000 + index % 7;
            item->rate = index % 6;
            item->creationDate = Date { 1 + index % 28, 1 + index % 12, 2000 + index % 20, index % 60, index % 60, index % 24 };
            if (index % 3 == 0)
                item->userMetadata[3] = MBMetadata::stringToKey(String(("Person " + std::to_string(index % 40)).c_str()));
            if (index % 4 == 0)
                item->userMetadata[4] = MBMetadata::stringToKey(String(("Place " + std::to_string(index / 1000)).c_str()));
            if (index % 11 == 0)
                item->setVideoCodec(String(("Codec " + std::to_string(index / 2500)).c_str()));
            if (index % 17 == 0)
                item->setSoundCodec(String("AAC"));
            if (index % 997 == 0)
                item->setAlternativeImages(std::vector<int> { MediaServer::server()->urlToID(String((path + ".alt").c_str()), false) });
            if (index % 13 == 0)
                item->changeManualPositions()[many->sortID] = index;
            item->retain();
            ++item->nGroup;
            many->content[item->urlID()] = item;
            if (index % 5000 == 1) {
                item->retain();
                filled->itsLastImportFiles()[item->urlID()] = item;
            }
        }
        return { filled, many };
    }
    std::string pathOf(const char* name) const { return folder / ("Catalogs/" + std::string(name)); }

    MediaServerFixture server { { new ExtensionService("ImageService", ".jpg", MediaTypeImage) } };
    TemporaryFolder folder;
    std::vector<MediaBrowserLibrary*> made;
};

} // namespace orvel
