/*
 * Checks that a media file can be renamed on disk while the server knows it. A move has three
 * steps in a fixed order: startMovingMediaPath, the rename itself, and endMovingMediaPath with the
 * outcome. Afterwards the id belongs to the new path, and the stored preview and the metadata
 * record are found there. The tests differ in the state of the media beforehand: held, parked,
 * failed or still used by its service. The final test covers reloading media by id, with and
 * without a check against the stored preview.
 */
#include "BusyService.h"
#include "MediaTestSupport.h"

#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <thread>

using namespace orvel;

namespace {

class MediaServerMoveTest : public testing::Test {
protected:
    void SetUp() override { server->initPreviewCache(String(database.path().c_str()), "PreviewDatabase.tyc"); }
    void TearDown() override { servicesHandedToServer().clear(); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // before the path is returned. Calling it again with the same name replaces the content.
    std::string file(const char* name, const char* bytes = "pixels")
    {
        std::string path = media / name;
        std::ofstream(path) << bytes;
        return path;
    }
    // A media with the record of its file stored and held.
    Media* withStoredPreview(const std::string& path, int state)
    {
        Media* item = server->getMedia(String(path.c_str()), 0);
        auto* record = new MediaPreview;
        // A new record has a count of 0. This one keeps it alive through addPreview and is given
        // back right after.
        record->retain();
        record->mediaType = MediaTypeImage;
        server->previewCache()->addPreview(item->url, record, nullptr, nullptr);
        record->release();
        // The record is read back because the stored one carries the size and dates of the file,
        // which a later preview check needs. The media takes its own count in setPreview, so the
        // one from findPreview is released.
        MediaPreview* stored = server->previewCache()->findPreview(item->url);
        item->setPreview(stored);
        stored->release();
        item->loadState = state;
        return item;
    }
    // The file moves on disk between the two calls, as the batch operations do it.
    void move(int id, const std::string& from, const std::string& to, bool succeeds = true)
    {
        // The result is not looked at, so this helper suits only moves that the server accepts;
        // moveWithin handles a refusal. With `succeeds` false the file stays where it is and the
        // server is told so.
        server->startMovingMediaPath(id, from.c_str(), to.c_str());
        if (succeeds)
            std::filesystem::rename(from, to);
        server->endMovingMediaPath(id, from.c_str(), to.c_str(), succeeds);
    }

    // The server is declared last: its initializer needs `images`, and it is destroyed before the
    // two folders are removed. `images` is kept as a pointer so that tests can read its recheck
    // count.
    TemporaryFolder media;
    TemporaryFolder database;
    ExtensionService* images = new ExtensionService("Images", ".jpg", MediaTypeImage);
    MediaServerFixture server { { images } };
};

// A whole move, on another thread, with a deadline: a start that never returns ends the test
// program rather than hanging it. False when the start refused the move.
bool moveWithin(int id, const std::string& from, const std::string& to)
{
    auto moved = std::async(std::launch::async, [&] {
        MediaServer* server = MediaServer::server();
        // After a refusal neither the rename nor endMovingMediaPath may follow, since no move was
        // begun.
        if (!server->startMovingMediaPath(id, from.c_str(), to.c_str()))
            return false;
        std::filesystem::rename(from, to);
        server->endMovingMediaPath(id, from.c_str(), to.c_str(), true);
        return true;
    });
    if (moved.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "the move of %s still waits after 30 s\n", from.c_str());
        // Returning would not help: the destructor of a future from std::async waits for its
        // thread, which is the one that hangs. _Exit ends the program without running destructors.
        std::_Exit(1);
    }
    return moved.get();
}

} // namespace

TEST(MediaServerBusyMoveTest, AFileStillInUseAfterTheWaitIsNotMovedAndTheServerStaysFree)
{
    TemporaryFolder media;
    auto* busy = new BusyService("Busy", ".jpg", MediaTypeImage);
    MediaServerFixture server { { busy } };
    // A short wait keeps the refusal quick and far below the 30 seconds after which moveWithin
    // gives up.
    server->mediaReleaseSeconds = 0.2;
    std::string from = media / "busy.jpg", to = media / "moved.jpg";
    std::ofstream(from) << "pixels";
    Media* item = server->getMedia(String(from.c_str()), 0);
    item->loadState = MediaLoaded;
    int id = item->urlID;
    // The test holds nothing from here on, so what blocks the move is the service's use of the
    // media, until letGo.
    item->release();

    EXPECT_FALSE(moveWithin(id, from, to));
    EXPECT_TRUE(std::filesystem::exists(from));
    // Nothing is held: another thread gets a media at once, and the path keeps its id.
    std::thread other([&] { server->getMedia(String(from.c_str()), 0)->release(); });
    other.join();
    EXPECT_EQ(server->IDtoUrl(id), String(from.c_str()));

    // Once the worker let it go, the file moves.
    busy->letGo();
    ASSERT_TRUE(moveWithin(id, from, to));
    EXPECT_EQ(server->IDtoUrl(id), String(to.c_str()));
}

TEST_F(MediaServerMoveTest, AMovedFileKeepsItsIdAndItsPreview)
{
    std::string from = file("photo.jpg");
    std::string to = media / "IMG_0001.jpg";
    Media* item = withStoredPreview(from, MediaLoaded);
    int id = item->urlID;
    move(id, from, to);

    EXPECT_EQ(server->IDtoUrl(id), String(to.c_str()));
    EXPECT_EQ(server->urlToID(to.c_str(), false), id);
    // The old id now belongs to the new path, so asking for the old path must give a different
    // one. Otherwise two paths would share one preview and one metadata record.
    EXPECT_NE(server->urlToID(from.c_str(), false), id);
    // A held, loaded media only changes its path.
    EXPECT_EQ(item->url, String(to.c_str()));
    EXPECT_EQ(item->loadState.load(), MediaLoaded);
    // No recheck: the content is the same, so a loaded media need not be read again.
    EXPECT_EQ(images->rechecks.load(), 0);
    EXPECT_TRUE(server->previewCache()->previewExists(to.c_str()));
    EXPECT_FALSE(server->previewCache()->previewExists(from.c_str()));
    item->release();
}

TEST_F(MediaServerMoveTest, AMovedFileTakesItsMetadataRecordAlong)
{
    TemporaryFolder records;
    MBMetadataDatabase::initWithPath(String(records.path().c_str()));
    // requireMetadataNow hands over a record with a count, released here once the city is copied
    // into a std::string. An id without stored metadata gives an empty city.
    auto cityOf = [](int id) {
        MBMetadata* record = nullptr;
        MBMetadataDatabase::mainDatabase()->requireMetadataNow(&record, id);
        std::string city = MBMetadata::keyToString(record->fields[StaticMetadata_IPTCCity]).asCString();
        record->release();
        return city;
    };
    // Another shard and the same shard; the second record is not saved before the move.
    for (auto [name, newName] : { std::pair { "photo.jpg", "IMG_0001.jpg" }, std::pair { "photo2.jpg", "pato2.jpg" } }) {
        std::string from = file(name), to = media / newName;
        Media* item = withStoredPreview(from, MediaLoaded);
        int id = item->urlID;
        auto* record = new MBMetadata;
        // The city is the new file name, so each record can be told apart and a mix-up between the
        // two moves would show.
        record->fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String(newName));
        MBMetadataDatabase::mainDatabase()->setMetadataForURL(id, record);
        move(id, from, to);
        EXPECT_EQ(cityOf(id), newName);
        item->release();
    }
    // Closing the database and opening it again on the same folder makes the checks below read
    // what was saved, not what was still in memory.
    MBMetadataDatabase::cleanup();
    MBMetadataDatabase::initWithPath(String(records.path().c_str()));
    EXPECT_EQ(cityOf(server->urlToID((media / "IMG_0001.jpg").c_str(), false)), "IMG_0001.jpg");
    EXPECT_EQ(cityOf(server->urlToID((media / "pato2.jpg").c_str(), false)), "pato2.jpg");
    // The old path has an id of its own by now, and no record may have stayed behind for it.
    EXPECT_EQ(cityOf(server->urlToID((media / "photo.jpg").c_str(), false)), "");
    MBMetadataDatabase::cleanup();
}

TEST_F(MediaServerMoveTest, AMediaThatHadFailedIsReloadedFromItsNewPath)
{
    std::string from = file("broken.jpg");
    std::string to = media / "found.jpg";
    Media* item = server->getMedia(String(from.c_str()), 0);
    // The test keeps its count, so the media survives the move and its state can be read
    // afterwards. A failure belonged to the old path, so the move resets it to not loaded and asks
    // the service for one recheck.
    item->loadState = MediaLoadFailed;
    move(item->urlID, from, to);
    EXPECT_EQ(item->loadState.load(), MediaNotLoaded);
    EXPECT_TRUE(item->reloadRequested);
    EXPECT_EQ(images->rechecks.load(), 1);
    item->release();
}

TEST_F(MediaServerMoveTest, AFailedMoveChangesNothingAndFreesTheServer)
{
    std::string from = file("stays.jpg");
    Media* item = server->getMedia(String(from.c_str()), 0);
    int id = item->urlID;
    // The new path is never created. The id and the url of the media must both still name the old
    // one.
    move(id, from, media / "elsewhere.jpg", false);
    EXPECT_EQ(server->IDtoUrl(id), String(from.c_str()));
    EXPECT_EQ(item->url, String(from.c_str()));
    // Another thread gets its media at once.
    std::thread other([&] { server->getMedia(id, MediaRequestLookupOnly)->release(); });
    other.join();
    item->release();
}

TEST_F(MediaServerMoveTest, UnheldLoadedMediaAreGivenBackBeforeTheMove)
{
    std::string from = file("parked.jpg");
    Media* item = server->getMedia(String(from.c_str()), 0);
    item->loadState = MediaLoaded;
    // The id is saved first because the move may destroy the media, after which `item` must not be
    // touched.
    int id = item->urlID;
    // Being loaded and having a count of 0 is what lets the server give the media back. A held one
    // would stay and only change its path.
    item->release();
    move(id, from, media / "moved.jpg");
    EXPECT_EQ(server->parkedMedia(id), nullptr);
}

TEST_F(MediaServerMoveTest, ReloadingWithAPreviewCheckTouchesOnlyChangedFiles)
{
    std::string same = file("same.jpg");
    std::string changed = file("changed.jpg");
    Media* sameItem = withStoredPreview(same, MediaLoaded);
    Media* changedItem = withStoredPreview(changed, MediaLoaded);
    // The new content has 26 bytes against 6 before, so the size alone gives the change away, even
    // if both writes fall on the same file time.
    file("changed.jpg", "rewritten in place, longer");

    server->reloadMedia(sameItem->urlID, true, false);
    server->reloadMedia(changedItem->urlID, true, false);
    EXPECT_EQ(sameItem->loadState.load(), MediaLoaded);
    EXPECT_EQ(changedItem->loadState.load(), MediaNotLoaded);
    EXPECT_TRUE(changedItem->reloadRequested);
    // One recheck for two reload calls: the unchanged file caused none.
    EXPECT_EQ(images->rechecks.load(), 1);

    // Without `create` an id without media is left alone.
    int unknown = server->urlToID((media / "never.jpg").c_str(), false);
    server->reloadMedia(unknown, false, false);
    EXPECT_EQ(server->parkedMedia(unknown), nullptr);
    sameItem->release();
    changedItem->release();
}
