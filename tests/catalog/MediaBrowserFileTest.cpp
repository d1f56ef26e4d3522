#include "CatalogTestSupport.h"

#include "core/Dictionary.h"
#include "core/Integer.h"
#include "media/MediaType.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"

#include <ctime>

using namespace orvel;

namespace {

struct NameCase {
    const char* url;
    const char* displayName;
    const char* sortName;
};

} // namespace

TEST(MediaBrowserFileNames, DisplayAndSortNamesComeFromTheURL)
{
    const NameCase cases[] = {
        { "/Photos/Trip/IMG_0012.JPG", "IMG_0012", "IMG_0012" },
        { "/Photos/été.jpeg", "été", "ETE" },
        { "/Volumes/Disk/Frames.seq/(* IMAGE SEQUENCE)", "Frames.seq", "FRAMES.SEQ" },
        { "Frames/(* IMAGE SEQUENCE)", "Frames", "FRAMES" },
        { "//(* IMAGE SEQUENCE)", "/", "/" },
        { "/(* IMAGE SEQUENCE)", "", "" },
        { "/Photos/.hidden", "", "" },
        { "/Photos/archive.tar.gz", "archive.tar", "ARCHIVE.TAR" },
        { "/Photos/Trip/", "Trip/", "TRIP/" },
        // Capitals with accents, æ, ø, ß and letters beyond Latin-1 are not folded.
        { "/x/Éæøßяñ.png", "Éæøßяñ", "ÉæøßяN" },
        { "", "", "" },
        { "(* IMAGE SEQUENCE)", "", "" },
    };
    for (const NameCase& test : cases) {
        MediaBrowserFile item;
        item.setURL(String(test.url), false);
        EXPECT_EQ(item.displayName(), String(test.displayName)) << test.url;
        EXPECT_EQ(item.sortName(), String(test.sortName)) << test.url;
        EXPECT_EQ(item.asString(), String(test.url));
    }
}

// A name that folding leaves as it is keeps no sort name of its own: a rename between the two
// kinds of names, and a copy, must still sort by the new name.
TEST(MediaBrowserFileNames, TheSortNameFollowsRenamesAndCopies)
{
    const NameCase renames[] = {
        { "/Photos/été.jpg", "été", "ETE" },
        { "/Photos/IMG_0001.JPG", "IMG_0001", "IMG_0001" },
        { "/Photos/holiday.jpg", "holiday", "HOLIDAY" },
        { "/Photos/holiday.jpg", "holiday", "HOLIDAY" },
        { "/Photos/DSC00002.NEF", "DSC00002", "DSC00002" },
    };
    MediaBrowserFile item;
    for (const NameCase& rename : renames) {
        item.setURL(String(rename.url), false);
        EXPECT_EQ(item.displayName(), String(rename.displayName)) << rename.url;
        EXPECT_EQ(item.sortName(), String(rename.sortName)) << rename.url;
        MediaBrowserFile* copy = item.duplicate();
        EXPECT_EQ(copy->sortName(), String(rename.sortName)) << rename.url;
        deleteObject(copy);
    }
}

// The size reads as the item is shown: a quarter turn of its orientation (its EXIF tag or a
// turn in the grid) exchanges width and height; a half turn and flips keep them.
// A path is held once: every item of it, and a copy of one, reads the media server's copy, one
// byte a unit where every unit fits in one, and its names are read from it.
TEST(MediaBrowserFilePath, ItemsOfOnePathShareTheMediaServersCopy)
{
    struct Case {
        const char* url;
        // The same path as a second item is given it, made canonical.
        const char* given;
        const char* displayName;
        bool narrow;
    };
    const Case cases[] = {
        { "/catalog-test/once/IMG_0001.JPG", "/catalog-test/once/IMG_0001.JPG", "IMG_0001", true },
        { "/catalog-test/once/\xC3\xA9t\xC3\xA9.jpg", "/catalog-test/once/e\xCC\x81te\xCC\x81.jpg",
            "\xC3\xA9t\xC3\xA9", true },
        { "/catalog-test/once/\xE5\x86\x99/\xE5\xA4\x8F.jpg", "/catalog-test/once/\xE5\x86\x99/\xE5\xA4\x8F.jpg",
            "\xE5\xA4\x8F", false },
    };
    for (const Case& test : cases) {
        MediaBrowserFile first;
        MediaBrowserFile second;
        first.setURL(String(test.url), false);
        second.setURL(String(test.given), true);
        MediaBrowserFile* copy = first.duplicate();
        EXPECT_EQ(first.url(), String(test.url));
        EXPECT_EQ(first.urlUnits().narrow, test.narrow) << test.url;
        EXPECT_EQ(first.ownURLUnits().length, 0) << test.url;
        EXPECT_EQ(second.urlUnits().data, first.urlUnits().data) << test.url;
        EXPECT_EQ(copy->urlUnits().data, first.urlUnits().data) << test.url;
        EXPECT_EQ(copy->displayName(), String(test.displayName)) << test.url;
        EXPECT_EQ(second.displayName(), String(test.displayName)) << test.url;
        deleteObject(copy);
    }
}

// The server's copy lasts as long as the process: an item made before the server goes still
// reads its path and names afterwards, and sorts with an item of the next server.
TEST(MediaBrowserFilePath, APathOutlivesTheServerThatKeptIt)
{
    MediaBrowserFile before;
    before.setURL(String("/catalog-test/outlive/b\xC3\xA9.jpg"), false);
    MediaServer::cleanup();
    MediaBrowserFile after;
    after.setURL(String("/catalog-test/outlive/b\xC3\xA9.jpg"), false);
    EXPECT_EQ(before.url(), String("/catalog-test/outlive/b\xC3\xA9.jpg"));
    EXPECT_EQ(before.sortName(), String("BE"));
    EXPECT_EQ(after.url(), before.url());
    EXPECT_NE(after.urlUnits().data, before.urlUnits().data) << "the next server keeps a copy of its own";
}

TEST(MediaBrowserFileSize, TheDisplayedSizeFollowsTheOrientation)
{
    const std::pair<int, bool> cases[] = { { 0, false }, { 1, true }, { 2, false }, { 3, true }, { 4, false },
        { 5, false }, { 6, true }, { 7, true } };
    for (auto [orientation, turned] : cases) {
        MediaBrowserFile item;
        item.width = 120;
        item.height = 80;
        item.orientation = orientation;
        EXPECT_EQ(item.displayedWidth(), turned ? 80 : 120) << orientation;
        EXPECT_EQ(item.displayedHeight(), turned ? 120 : 80) << orientation;
    }
}

TEST(MediaBrowserFileNames, CanonicalURLsAreComposed)
{
    MediaBrowserFile item;
    item.setURL(String("/Photos/e\xCC\x81t\xC3\xA9.jpg"), true);
    EXPECT_EQ(item.url(), String("/Photos/\xC3\xA9t\xC3\xA9.jpg"));
    item.setURL(String("/Photos/e\xCC\x81.jpg"), false);
    EXPECT_EQ(item.url().length(), String("/Photos/e\xCC\x81.jpg").length());
}

TEST(MediaBrowserFileIdentity, TheURLIDIsAskedOnceAndFollowsTheMovedFile)
{
    MediaBrowserFile item;
    EXPECT_EQ(item.cachedURLID(), -1);
    item.setURL(String("/catalog-test/identity/a.jpg"), false);
    int id = item.urlID();
    EXPECT_EQ(id, MediaServer::server()->urlToID(String("/catalog-test/identity/a.jpg"), false));
    // Moved: the id stays with the item, the names follow the new path.
    item.setURL(String("/catalog-test/identity/moved/b.jpg"), false);
    EXPECT_EQ(item.urlID(), id);
    EXPECT_EQ(item.displayName(), String("b"));
}

TEST(MediaBrowserFileIdentity, AMovedFileIsOnTheVolumeOfItsNewPath)
{
    MediaBrowserFile item;
    item.setURL(String("/Volumes/Disk/a.jpg"), false);
    String volume;
    item.volume(volume);
    EXPECT_EQ(volume, String("Disk"));
    item.setURL(String("/media/someone/Other/a.jpg"), false);
    item.volume(volume);
    EXPECT_EQ(volume, String("Other"));
}

// A copy takes the volume found for the original, and each keeps its own as the other moves;
// items made after others went are on the volumes of their own paths.
TEST(MediaBrowserFileIdentity, EachItemKeepsTheVolumeOfItsOwnPath)
{
    auto volumeOf = [](MediaBrowserFile& item) {
        String volume;
        item.volume(volume);
        return volume;
    };
    MediaBrowserFile* original = newItem("/Volumes/Disk/a.jpg");
    original->retain();
    EXPECT_EQ(volumeOf(*original), String("Disk"));
    MediaBrowserFile* copy = original->duplicate();
    copy->retain();
    original->setURL(String("/media/someone/Other/a.jpg"), false);
    EXPECT_EQ(volumeOf(*copy), String("Disk"));
    EXPECT_EQ(copy->volumeName(), String("Disk"));
    EXPECT_EQ(volumeOf(*original), String("Other"));
    copy->release();
    original->release();
    Object::flushPool();
    for (const char* volume : { "First", "Second", "Third" }) {
        MediaBrowserFile* later = newItem(("/Volumes/" + std::string(volume) + "/b.jpg").c_str());
        later->retain();
        EXPECT_EQ(volumeOf(*later), String(volume));
        later->release();
        Object::flushPool();
    }
}

TEST(MediaBrowserFileIdentity, FactoryMakesEmptyItemsAndNoGroups)
{
    for (Object* made : { Object::newByType(String("mediaURL")), Object::newByType(MediaBrowserFile::classTypeAsID()) }) {
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->typeAsID(), MediaBrowserFile::classTypeAsID());
        auto* item = static_cast<MediaBrowserFile*>(made);
        EXPECT_EQ(item->mediaType, 4);
        EXPECT_EQ(item->cachedURLID(), -1);
        EXPECT_TRUE(item->asString().isEmpty());
        deleteObject(item);
    }
    EXPECT_EQ(Object::newByType(String("mediaGroup")), nullptr);
    EXPECT_EQ(Object::newByType(MediaBrowserGroup::classTypeAsID()), nullptr);
}

TEST(MediaBrowserFileIdentity, DuplicateSharesTheRecordButNotTheCountsOrDescriptor)
{
    MediaBrowserFile* item = newItem("/catalog-test/dup/a.jpg");
    item->retain();
    auto* record = new MBMetadata;
    record->retain();
    item->setMetadata(record);
    auto* descriptor = new Dictionary;
    descriptor->retain();
    item->setMetadataSourceDescriptor(descriptor);
    item->nGroup = 3;
    item->rate = 4;
    item->changeManualPositions()[7] = 2;
    item->fileSize = 1234567890123;
    item->setVideoCodec(String("H.264"));
    item->setSoundCodec(String("AAC"));
    item->setDuration(12.5);
    item->setFps(29.97);
    item->setAlternativeImages({ 5, 9 });
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    item->setModificationLook(RacyFileTime::ofLook(now));
    ASSERT_TRUE(item->modificationLook().isRacy());
    // A date no clock gives, as a damaged record may hold.
    item->creationDate = Date { 1, 2, 70000, 0, 0, 0 };
    item->modifDate = Date { 3, 4, 2020, 5, 6, 7 };
    item->captions().listName = String("a.jpg");
    item->captions().cutWidth = 40;
    int recordCount = record->retainCount();

    MediaBrowserFile* copy = item->duplicate();
    EXPECT_TRUE(copy->isFloating());
    EXPECT_EQ(copy->nGroup, 0);
    EXPECT_EQ(copy->metadata(), record);
    EXPECT_EQ(record->retainCount(), recordCount + 1);
    EXPECT_EQ(copy->metadataSourceDescriptor(), nullptr);
    EXPECT_EQ(copy->url(), item->url());
    EXPECT_EQ(copy->displayName(), String("a"));
    EXPECT_EQ(copy->urlID(), item->urlID());
    EXPECT_EQ(copy->rate, 4);
    EXPECT_EQ(copy->manualPositions(), item->manualPositions());
    EXPECT_EQ(copy->fileSize, 1234567890123);
    EXPECT_EQ(copy->videoCodec(), String("H.264"));
    EXPECT_EQ(copy->soundCodec(), String("AAC"));
    EXPECT_EQ(copy->duration(), 12.5);
    EXPECT_EQ(copy->fps(), 29.97);
    EXPECT_EQ(copy->alternativeImages(), RareVector<int>({ 5, 9 }));
    EXPECT_TRUE(copy->modificationLook() == item->modificationLook());
    EXPECT_EQ(copy->creationDate.date(), (Date { 1, 2, 70000, 0, 0, 0 }));
    EXPECT_EQ(copy->modifDate.date(), (Date { 3, 4, 2020, 5, 6, 7 }));

    EXPECT_EQ(copy->captionCutWidth(), 40);
    EXPECT_EQ(copy->captions().listName, String("a.jpg"));
    copy->recutCaptions();
    EXPECT_EQ(copy->captionCutWidth(), 0);

    deleteObject(copy);
    EXPECT_EQ(item->captionCutWidth(), 40);
    EXPECT_EQ(item->captions().listName, String("a.jpg"));
    EXPECT_EQ(record->retainCount(), recordCount);
    item->release();
    record->release();
    descriptor->release();
}

// A look in the second of the file's change stays until settled; a look long after it tells
// nothing the date does not, and replaces a racy one.
TEST(MediaBrowserFileIdentity, OnlyARacyLookIsKept)
{
    MediaBrowserFile* item = newItem("/catalog-test/look/a.jpg");
    item->retain();
    timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    item->setModificationLook(RacyFileTime::ofLook(now));
    EXPECT_TRUE(item->modificationLook().isRacy());
    EXPECT_TRUE(item->savesUndated());
    item->setModificationLook(RacyFileTime::ofLook({ now.tv_sec - 3600, 0 }));
    EXPECT_FALSE(item->modificationLook().isRacy());
    EXPECT_FALSE(item->savesUndated());
    item->release();
}

// The narrow fields keep every value they can hold; one beyond them, as only a damaged record
// declares, is read as the neutral value instead of a wrapped one.
TEST(MediaBrowserFileIdentity, ValuesBeyondTheNarrowFieldsReadAsNeutral)
{
    struct Case {
        long long declared;
        int8_t rate;
        int16_t type;
    };
    const Case cases[] = {
        { 5, 5, 5 },
        { -1, -1, -1 },
        { 127, 127, 127 },
        { -128, -128, -128 },
        { 128, 0, 128 },
        { -129, 0, -129 },
        { 32767, 0, 32767 },
        { 32768, 0, MediaTypeNotImported },
        { 70000, 0, MediaTypeNotImported },
        { -2'000'000'000, 0, MediaTypeNotImported },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(MediaBrowserFile::narrowedOr<int8_t>(test.declared, 0), test.rate) << test.declared;
        EXPECT_EQ(MediaBrowserFile::narrowedOr<int16_t>(test.declared, MediaTypeNotImported), test.type)
            << test.declared;
    }
    for (const Case& test : cases) {
        auto* exported = new Dictionary;
        exported->retain();
        exported->setObject("URL", new String("/catalog-test/narrow/a.jpg"));
        exported->setObject("rate", new Integer(test.declared));
        MediaBrowserFile* item = newItem("/catalog-test/narrow/a.jpg");
        item->retain();
        item->assignFromDictionary(exported);
        EXPECT_EQ(item->rate, test.rate) << test.declared;
        item->release();
        exported->release();
    }
}
