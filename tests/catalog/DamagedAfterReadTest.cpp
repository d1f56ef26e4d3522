// A file catalogued whole and damaged later (cut short by a failed copy, overwritten by another
// program) fails its next read: its item keeps the kind and properties the catalogue knew, the
// listeners hear which file and why, in the words an import of it gives, once a run, and the
// file put back whole reads as the same item again.

#include "CatalogTestSupport.h"
#include "../media/MediaTestSupport.h"
#include "support/TestPrerequisite.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/QTMovieService.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/File.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace orvel;

namespace {

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool made(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class DamagedAfterReadTest : public CatalogueListTest {
protected:
    void TearDown() override
    {
        catalogue->unregisterChangeListener(&listener);
        catalogue->terminate();
        catalogue->release();
        CatalogueListTest::TearDown();
    }

    // The item as its import left it, with what its read found.
    MediaBrowserFile* catalogued(const std::string& path, int kind, int width, int height, const char* codec)
    {
        addGroup(catalogue, catalogue->rootGroup(), path.c_str(), { path.c_str() });
        MediaBrowserFile* item = itemOf(catalogue, path.c_str());
        item->mediaType = kind;
        item->width = width;
        item->height = height;
        item->setVideoCodec(String(codec));
        item->fileSize = (long long)std::filesystem::file_size(path);
        return item;
    }

    // What a read of the file gives: the error preview of a failed load, or its properties;
    // stored now, it comes with the look at the file, read back from an earlier run without.
    static MediaPreview* readOf(const MediaBrowserFile& item, bool failed, bool storedNow = true)
    {
        auto* preview = new MediaPreview;
        preview->retain();
        preview->mediaType = failed ? MediaTypeUnknown : item.mediaType;
        if (storedNow) {
            Date modified;
            File::dates(item.url(), nullptr, &modified, &preview->modificationLook);
        }
        if (!failed) {
            preview->width = item.width;
            preview->height = item.height;
            preview->videoCodec = item.videoCodec();
            preview->fileSize = item.fileSize;
            preview->modifDate = item.modifDate;
        }
        return preview;
    }

    void arrive(const std::string& path, MediaPreview* preview)
    {
        catalogue->previewArrived(String(path.c_str()), preview);
        preview->release();
    }

    int urlIDOf(const std::string& path) { return server->urlToID(String(path.c_str()), false); }

    MediaServerFixture server { { new ImageToolkitService, new QTMovieService } };
    TemporaryFolder folder;
    MediaBrowserLibrary* catalogue { newCatalogue("Damaged") };
    RecordingListener listener;
};

} // namespace

TEST_F(DamagedAfterReadTest, AnItemWhoseFileFailsItsReadKeepsWhatItKnewAndTellsWhyUntilTheFileIsWholeAgain)
{
    REQUIRE_PREREQUISITE(haveProgram("convert") && haveProgram("ffmpeg"), "ImageMagick (convert) or FFmpeg");
    struct Case {
        const char* name;
        const char* make;
        int kind;
        int width;
        int height;
        const char* codec;
        std::function<void(const std::string&)> damage;
        std::string reason;
    };
    auto cutTo = [](size_t bytes) {
        return [bytes](const std::string& path) { std::filesystem::resize_file(path, bytes); };
    };
    auto overwrittenByText = [](const std::string& path) { writeBytes(path, "only some text\n"); };
    const Case cases[] = {
        { "photo.jpg", "convert -size 120x80 gradient:red-blue", MediaTypeImage, 120, 80, "JPEG", cutTo(100),
            "damaged, or not a picture of its kind" },
        { "shot.png", "convert -size 60x40 gradient:lime-navy", MediaTypeImage, 60, 40, "PNG", overwrittenByText,
            "damaged, or not a picture of its kind" },
        { "walk.avi", "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v mpeg4", MediaTypeMovie, 160,
            120, "MPEG-4", overwrittenByText, "damaged, or not a movie or sound of its kind" },
        { "voice.wav", "ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1", MediaTypeSound, 0, 0, "", cutTo(0),
            "the file is empty" },
    };
    catalogue->registerChangeListener(&listener);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder / c.name;
        ASSERT_TRUE(made(std::string(c.make) + " '" + path + "'"));
        std::string whole = contentOf(path);
        MediaBrowserFile* item = catalogued(path, c.kind, c.width, c.height, c.codec);
        long long size = item->fileSize;
        size_t toldBefore = listener.calls().size();

        c.damage(path);
        arrive(path, readOf(*item, true));
        EXPECT_EQ(item->mediaType, c.kind);
        EXPECT_EQ(item->width, c.width);
        EXPECT_EQ(item->height, c.height);
        EXPECT_EQ(item->videoCodec(), String(c.codec));
        EXPECT_EQ(item->fileSize, size);
        EXPECT_EQ(catalogue->unreadableReason(urlIDOf(path)).asCString(), c.reason);
        std::vector<std::string> calls = listener.calls();
        std::vector<std::string> told(calls.begin() + long(toldBefore), calls.end());
        EXPECT_EQ(told, (std::vector<std::string> { "fileChanged:" + path, "unreadable:" + path + " " + c.reason }));

        // Read again and failing again, as at each look at the stored error: nothing new to tell.
        size_t toldOnce = listener.calls().size();
        arrive(path, readOf(*item, true));
        EXPECT_EQ(listener.calls().size(), toldOnce);
        EXPECT_EQ(item->mediaType, c.kind);

        // Put back whole, it reads again as the same item, no longer unreadable, and shows again.
        writeBytes(path, whole);
        arrive(path, readOf(*item, false));
        EXPECT_EQ(item->mediaType, c.kind);
        EXPECT_EQ(item->fileSize, size);
        EXPECT_EQ(catalogue->unreadableReason(urlIDOf(path)).asCString(), std::string());
        EXPECT_EQ(listener.calls().size(), toldOnce + 1);
        EXPECT_EQ(listener.calls().back(), "fileChanged:" + path);
    }
}

// A file never read before has nothing to keep: its first read failing makes it an unknown item.
// Its header passed the import's look, so nobody has named it yet: the catalogue tells why, once.
TEST_F(DamagedAfterReadTest, AFileNeverReadBeforeBecomesUnknownWhenItsFirstReadFailsAndTellsWhyOnce)
{
    std::string path = folder / "never.jpg";
    writeBytes(path, "only some text\n");
    addGroup(catalogue, catalogue->rootGroup(), "G", { path.c_str() });
    MediaBrowserFile* item = itemOf(catalogue, path.c_str());
    catalogue->registerChangeListener(&listener);

    arrive(path, readOf(*item, true));
    EXPECT_EQ(item->mediaType, MediaTypeUnknown);
    const std::string why = "damaged, or not a picture of its kind";
    EXPECT_EQ(catalogue->unreadableReason(urlIDOf(path)).asCString(), why);
    EXPECT_EQ(listener.calls(), (std::vector<std::string> { "fileChanged:" + path, "unreadable:" + path + " " + why }));

    // Read again and failing again, it is not told again.
    size_t told = listener.calls().size();
    arrive(path, readOf(*item, true));
    std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(std::count_if(calls.begin() + long(told), calls.end(),
                  [](const std::string& call) { return call.starts_with("unreadable:"); }),
        0);
}

// A failure stored in an earlier run, of a file that reads whole now (put back with its old
// time, or found where it was moved): the file is read again, and nobody is told of a damage.
TEST_F(DamagedAfterReadTest, AStoredFailureOfAFileThatShowsNothingWrongIsReadAgainUntold)
{
    REQUIRE_PREREQUISITE(haveProgram("convert"), "ImageMagick (convert)");
    std::string path = folder / "whole.jpg";
    ASSERT_TRUE(made("convert -size 40x30 xc:teal '" + path + "'"));
    MediaBrowserFile* item = catalogued(path, MediaTypeImage, 40, 30, "JPEG");
    catalogue->registerChangeListener(&listener);

    arrive(path, readOf(*item, true, false));
    EXPECT_EQ(item->mediaType, MediaTypeImage);
    EXPECT_EQ(catalogue->unreadableReason(urlIDOf(path)).asCString(), std::string());
    EXPECT_TRUE(listener.calls().empty());
    Media* media = server->getMedia(urlIDOf(path), MediaRequestLookupOnly);
    EXPECT_NE(media, nullptr) << "the file read again";
    if (media)
        media->release();
}
