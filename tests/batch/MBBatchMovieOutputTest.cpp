/*
 * Runs the batch converter on small generated movies and pictures and probes what it writes:
 * codec, size, frame count, duration and sound streams. A test fills the shared action list,
 * starts a converter that reports into a RunEnd, waits for its done flag and then compares
 * results, failures and the folder listing. The listings matter as much as the movies, since they
 * show temporary files, claimed names and intermediate movies left behind. Actions also record
 * output sizes in a shared dictionary that the tests read back.
 */
#include "BatchTestSupport.h"
#include "ConverterRunEnd.h"
#include "media/MovieProbe.h"

#include "batch/MBBatchMediaConverterAction.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "media/FreeImageService.h"
#include "media/MediaType.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/QTMovieService.h"

namespace orvel {

namespace {

// One frame at 25 frames per second is 0.04 s. The duration checks add 0.06 to it, so a movie may
// be off by 0.10 s, or two and a half frames.
constexpr double frameTime = 1.0 / 25;

} // namespace

class MBBatchMovieOutputTest : public BatchTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the services and the preview cache below are
        // attached to the media server.
        BatchTest::SetUp();
        // SDL's dummy driver lets sound code run on a machine without an audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MediaServer::server()->launchService(new ImageToolkitService);
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->launchService(new FolderSequenceService);
        MediaServer::server()->launchService(new QTMovieService);
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
        actions = new List;
        // The fixture holds its own reference to both containers, so they outlive each converter
        // and can be reused by several runs in one test. TearDown gives the references back.
        actions->retain();
        outputInfo = new Dictionary;
        outputInfo->retain();
    }
    void TearDown() override
    {
        outputInfo->release();
        actions->release();
        BatchTest::TearDown();
    }

    std::string movie(const std::string& name, double seconds = 1.0, bool withSound = true)
    {
        std::string path = files / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // ASSERT cannot be used in a function that returns a value, so a failed generation is
        // recorded here and the test goes on.
        EXPECT_TRUE(makeTestMovie(path, "160x120", seconds, 25, withSound));
        return path;
    }
    MediaBrowserFile* itemOf(const std::string& path, int type)
    {
        MediaBrowserFile* entry = item(path);
        // The type is set by the test and need not match the content, which lets a text file pass
        // as an image.
        entry->mediaType = type;
        return entry;
    }
    MBBatchMediaConverterSaveAsMovie* saveAsMovie(const char* format, bool conversion)
    {
        auto* save = new MBBatchMediaConverterSaveAsMovie;
        save->format = format;
        save->isConversion = conversion;
        // The tag is replaced by the source name without its extension: clip.mp4 saved as MPEG-4
        // becomes "clip - Conv.mp4".
        save->newName = "<FILENAME> - Conv";
        save->writeSound = true;
        save->setOutputInfo(outputInfo);
        return save;
    }
    MBBatchMediaConverterSaveAsMergedMovie* saveAsMerged(const std::string& destination, const char* format,
        bool conversion, double imageDuration)
    {
        auto* save = new MBBatchMediaConverterSaveAsMergedMovie;
        // The path may hold bytes that are not UTF-8, so it is decoded as a file system name
        // rather than taken as text. Unlike saveAsMovie, this action gets one fixed destination
        // and no name pattern.
        save->destination = decodeFileSystemName(destination);
        save->format = format;
        save->isConversion = conversion;
        save->writeSound = true;
        save->imageDuration = imageDuration;
        save->setOutputInfo(outputInfo);
        return save;
    }
    void run(std::vector<MediaBrowserFile*> items, RunEnd& end)
    {
        new MBBatchMediaConverter(nullptr, catalogue, &listOf(items), actions, nullptr, false, nullptr, &end, true);
        // A timeout ends only this helper, not the calling test, which then goes on to its own
        // checks.
        ASSERT_TRUE(eventually([&] { return end.done.load(); }, 120.0));
        // A callback may still hold the mutex when done turns true. Waiting for it here means the
        // caller reads settled results and can let its RunEnd go out of scope.
        std::lock_guard<std::mutex> settled(end.mutex);
    }
    // The recorded size of an output, or -1 x -1.
    std::pair<int, int> recordedSize(const std::string& path)
    {
        Object* entry = outputInfo->object(String(path.c_str()));
        // A missing entry and one of another type both give null here, and the size stays -1 x -1.
        auto* info = dynamic_cast<Dictionary*>(entry);
        std::pair<int, int> size { -1, -1 };
        if (info)
            size = { info->objectAsInt("width", -1), info->objectAsInt("height", -1) };
        // The lookup hands over a reference, so it is released whatever type the entry has, and
        // only after the size was read from it.
        if (entry)
            entry->release();
        return size;
    }

    List* actions { nullptr };
    Dictionary* outputInfo { nullptr };
};

// Frame by frame, by direct conversion and through an intermediate movie; other kinds fail.
TEST_F(MBBatchMovieOutputTest, MoviesBecomeMoviesInTheChosenFormat)
{
    struct Case {
        const char* name;
        const char* format;
        bool conversion;
        bool halved;
        const char* output;
        const char* codec;
        int width, height;
    };
    // The last case also scales to 50 percent, so 160x120 becomes 80x60. The frames then have to
    // be changed before the conversion, which is why it goes through an intermediate movie.
    const Case cases[] = {
        { "export", "Quicktime Movie", false, false, "clip - Conv.mov", "h264", 160, 120 },
        { "direct conversion", "MPEG-4", true, false, "clip - Conv.mp4", "h264", 160, 120 },
        { "intermediate movie", "Windows Media", true, true, "clip - Conv.wmv", "wmv2", 80, 60 },
    };
    // The dot in the folder name would show up an output name cut at the wrong dot.
    std::string source = movie("a.d/clip.mp4");
    std::string still = file("a.d/still.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by all rounds; without this the previous save action would run again.
        actions->removeAll();
        if (c.halved) {
            auto* scale = new MBBatchMediaConverterScale;
            scale->mode = MBBatchMediaConverterScale::Percent;
            scale->width = 50;
            scale->height = 50;
            actions->add(scale);
        }
        // The save action goes in last so that it receives the frames already scaled.
        actions->add(saveAsMovie(c.format, c.conversion));
        RunEnd end;
        run({ itemOf(source, MediaTypeMovie), itemOf(still, MediaTypeImage) }, end);
        std::string output = files / (std::string("a.d/") + c.output);
        ASSERT_EQ(end.results, std::vector<std::string> { output });
        EXPECT_EQ(end.failed, std::vector<std::string> { still });
        MovieProbe probe = probeMovie(output);
        EXPECT_EQ(probe.videoCodec, c.codec);
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, c.height);
        EXPECT_EQ(probe.frames, 25);
        EXPECT_NEAR(probe.duration, 1.0, frameTime + 0.06);
        EXPECT_EQ(probe.soundStreams, 1);
        EXPECT_EQ(recordedSize(output), std::make_pair(c.width, c.height));
        // Nothing else is left beside the sources: no claimed names, no intermediate movie.
        EXPECT_EQ(listingBytes(files / "a.d"), (std::vector<std::string> { c.output, "clip.mp4", "still.txt" }));
        // The next round compares the complete listing, where this output would be one name too
        // many.
        std::filesystem::remove(output);
    }
}

// A film with a commentary keeps both tracks; a format that takes one says what it left out.
TEST_F(MBBatchMovieOutputTest, AMovieKeepsEverySoundTrackOrTheReportSaysWhichItLeft)
{
    std::string source = files / "films/film.mov";
    std::filesystem::create_directories(files / "films");
    // Input 0 is the picture, and inputs 1 and 2 are tones of 440 and 880 Hz. The explicit maps
    // are needed because ffmpeg by default keeps just one audio stream.
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
        "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i", "sine=frequency=880:duration=1",
        "-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "libx264", "-c:a", "aac", source }));
    struct Case {
        const char* format;
        const char* output;
        int soundStreams;
    };
    for (const Case& c : { Case { "iPod", "film - Conv.m4v", 2 }, Case { "Flash Video (FLV)", "film - Conv.flv", 1 } }) {
        SCOPED_TRACE(c.format);
        actions->removeAll();
        actions->add(saveAsMovie(c.format, true));
        RunEnd end;
        run({ itemOf(source, MediaTypeMovie) }, end);
        std::string output = files / (std::string("films/") + c.output);
        ASSERT_EQ(end.results, std::vector<std::string> { output });
        EXPECT_TRUE(end.failed.empty());
        EXPECT_EQ(probeMovie(output).soundStreams, c.soundStreams);
        if (c.soundStreams == 2) {
            EXPECT_TRUE(end.problems.empty());
        } else {
            // A dropped track is a problem attached to a successful output, not a failure, so the
            // file is still among the results. The size is asserted before the first element is
            // read.
            ASSERT_EQ(end.problems.size(), 1u);
            EXPECT_EQ(end.problems[0].first, output);
            EXPECT_EQ(end.problems[0].second, "Converted with its main sound track only: the format takes one");
        }
    }
}

TEST_F(MBBatchMovieOutputTest, OutputNamesAreNumberedAndPatternsWithoutTheFileNameFail)
{
    std::string source = movie("clips/clip.mp4", 1.0, false);
    // This text file occupies the name the pattern yields, so the conversion has to move on to " -
    // 2". Since text cannot be probed as a movie, a probe that succeeds below would mean it was
    // overwritten.
    file("clips/clip - Conv.mp4", "an older conversion");
    actions->add(saveAsMovie("MPEG-4", true));
    RunEnd end;
    run({ itemOf(source, MediaTypeMovie) }, end);
    EXPECT_EQ(end.results, std::vector<std::string> { files / "clips/clip - Conv - 2.mp4" });
    EXPECT_EQ(probeMovie(files / "clips/clip - Conv.mp4").read, false) << "the older file is not touched";

    // The action is changed in place inside the list, borrowed without a reference. The cast holds
    // because it is the only action there.
    static_cast<MBBatchMediaConverterSaveAsMovie*>(actions->objectAtPosNoRetain(0))->newName = "Converted";
    // Each run needs a fresh RunEnd: the done flag of the first is already set, and waiting on it
    // would return at once.
    RunEnd unnamed;
    run({ itemOf(source, MediaTypeMovie) }, unnamed);
    EXPECT_TRUE(unnamed.results.empty());
    EXPECT_EQ(unnamed.failed, std::vector<std::string> { source });
}

TEST_F(MBBatchMovieOutputTest, MergedMovieOfThreeInputsHoldsTheirFramesAndSound)
{
    std::string first = movie("m/first.mp4");
    std::string second = movie("m/second.mp4");
    std::string picture = files / "m/still.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "320x240", "xc:orange", picture }));
    std::string destination = files / "m/merged.mov";
    // The picture is shown for 1.0 s, which is 25 frames, so the three inputs give 25 + 25 + 25 =
    // 75 frames and 3 s. The 320x240 picture has to fit the movies' 160x120.
    actions->add(saveAsMerged(destination, "Quicktime Movie", false, 1.0));
    RunEnd end;
    run({ itemOf(first, MediaTypeMovie), itemOf(picture, MediaTypeImage), itemOf(second, MediaTypeMovie) }, end);
    ASSERT_EQ(end.results, std::vector<std::string> { destination });
    EXPECT_TRUE(end.failed.empty());
    MovieProbe probe = probeMovie(destination);
    EXPECT_EQ(probe.videoCodec, "h264");
    EXPECT_EQ(probe.width, 160);
    EXPECT_EQ(probe.height, 120);
    EXPECT_EQ(probe.frames, 75);
    EXPECT_NEAR(probe.duration, 3.0, frameTime + 0.06);
    EXPECT_EQ(probe.soundStreams, 1);
    EXPECT_EQ(recordedSize(destination), std::make_pair(160, 120));

    // Into a conversion format, through an intermediate movie that does not stay.
    actions->removeAll();
    std::string converted = files / "m/merged.mp4";
    // With a duration of 0.0 the picture still gets one frame, so the result has 25 + 1 = 26.
    actions->add(saveAsMerged(converted, "MPEG-4", true, 0.0));
    RunEnd conversion;
    run({ itemOf(first, MediaTypeMovie), itemOf(picture, MediaTypeImage) }, conversion);
    ASSERT_EQ(conversion.results, std::vector<std::string> { converted });
    EXPECT_EQ(probeMovie(converted).frames, 26);
    // merged.mov is still here from the first run; an intermediate movie would be an extra name.
    EXPECT_EQ(listingBytes(files / "m"),
        (std::vector<std::string> { "first.mp4", "merged.mov", "merged.mp4", "second.mp4", "still.png" }));
}

TEST_F(MBBatchMovieOutputTest, AMergedMovieIsNeverWrittenOverOneOfItsSources)
{
    std::string first = movie("m/first.mov", 1.0, false);
    std::string second = movie("m/second.mp4", 1.0, false);
    std::uintmax_t size = std::filesystem::file_size(first);
    actions->add(saveAsMerged(first, "Quicktime Movie", false, 0.0));
    RunEnd end;
    // The destination is the second item, so the clash has to be found even though another source
    // comes before it. Only the clashing item is listed as failed.
    run({ itemOf(second, MediaTypeMovie), itemOf(first, MediaTypeMovie) }, end);
    EXPECT_TRUE(end.results.empty());
    EXPECT_EQ(end.failed, std::vector<std::string> { first });
    EXPECT_EQ(std::filesystem::file_size(first), size);
    EXPECT_EQ(listingBytes(files / "m"), (std::vector<std::string> { "first.mov", "second.mp4" }));
}

// Names that are not UTF-8 ("été" in Latin-1) reach their files: the output claimed for a
// conversion that fails is given back, and a merged movie named as a source by another
// spelling of its path is not written over it.
TEST_F(MBBatchMovieOutputTest, NamesThatAreNotUTF8ReachTheirFiles)
{
    // A hex escape runs on through every hex digit after it; neither t nor the dot is one, so each
    // escape ends at e9. The text content makes the conversion fail after its output name was
    // claimed.
    std::string damaged = file("latin/\xe9t\xe9.mp4", "no movie at all");
    actions->add(saveAsMovie("MPEG-4", true));
    RunEnd failed;
    run({ itemOf(damaged, MediaTypeMovie) }, failed);
    EXPECT_TRUE(failed.results.empty());
    EXPECT_EQ(listingBytes(files / "latin"), std::vector<std::string> { "\xe9t\xe9.mp4" }) << "no claimed output left";

    actions->removeAll();
    std::string source = movie("latin/\xe9t\xe9.mov", 1.0, false);
    std::uintmax_t size = std::filesystem::file_size(source);
    // The extra "./" names the same file with a different string, so comparing the path texts
    // alone would miss the clash.
    actions->add(saveAsMerged(files / "latin/./\xe9t\xe9.mov", "Quicktime Movie", false, 0.0));
    RunEnd refused;
    run({ itemOf(source, MediaTypeMovie) }, refused);
    EXPECT_TRUE(refused.results.empty());
    // Only the number of failures is checked, not the spelling in which the path comes back.
    EXPECT_EQ(refused.failed.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(source), size);
}

// A run stopped while a movie is being written leaves no file, and an older one stays.
TEST_F(MBBatchMovieOutputTest, AStoppedRunLeavesNothing)
{
    // Eight seconds are 200 frames, long enough to catch the writing half way.
    std::string source = movie("long/clip.mp4", 8.0, false);
    actions->add(saveAsMovie("Quicktime Movie", false));
    RunEnd end;
    auto* converter = new MBBatchMediaConverter(nullptr, catalogue, &listOf({ itemOf(source, MediaTypeMovie) }),
        actions, nullptr, false, nullptr, &end, false);
    // The test's own reference keeps the converter valid for the write to aborted, even if the run
    // has ended by then.
    converter->retain();
    // A name ending in .tmp is the sign that writing has begun. The length test comes first
    // because size() - 4 would wrap around for a shorter name and make compare throw.
    auto writing = [&] {
        for (const std::string& name : listingBytes(files / "long"))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(eventually(writing, 60.0));
    // Stopping only after the temporary file was seen makes sure there is something to clean up;
    // an earlier stop could pass without testing that.
    converter->aborted.store(true);
    ASSERT_TRUE(eventually([&] { return end.done.load(); }, 60.0));
    std::lock_guard<std::mutex> settled(end.mutex);
    EXPECT_TRUE(end.results.empty());
    // Neither the temporary file nor a finished movie may remain, only the source.
    EXPECT_EQ(listingBytes(files / "long"), std::vector<std::string> { "clip.mp4" });
    converter->release();
}

} // namespace orvel
