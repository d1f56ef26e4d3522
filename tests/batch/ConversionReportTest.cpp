// The report of a conversion run says, beside each file, why it is there.

#include "BatchTestSupport.h"
#include "ConverterRunEnd.h"
#include "media/MovieProbe.h"

#include "batch/ConversionProblems.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "media/FreeImageService.h"
#include "media/MediaType.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/QTMovieService.h"
#include "media/formats/RawImageService.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"

#include <cstdlib>

namespace orvel {

namespace {

// Expected texts are taken from the text table, so the tests hold whatever the wording of a slot
// is.
std::string slotText(int slot) { return tableText(slot).asCString(); }

// Searching backwards from position 0 can match only at the start. An empty start matches any
// text, so a check with an empty slot text would prove nothing.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

} // namespace

// Adds to the batch fixture the services that read pictures and movies, a preview cache in the
// temporary home and the list of actions a converter carries out. A test puts its save action into
// that list, calls run, and reads the outcome from RunEnd and, when it passed a window, from the
// report shown there.
class ConversionReportTest : public BatchTest {
protected:
    void SetUp() override
    {
        // Goes first because it calls MediaServer::cleanup and points HOME at the temporary
        // folder; the services and the preview cache below belong to the server that follows.
        BatchTest::SetUp();
        // SDL's dummy driver lets movies with sound be opened on a machine without an audio
        // device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MediaServer::server()->launchService(new RawImageService);
        MediaServer::server()->launchService(new ImageToolkitService);
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->launchService(new QTMovieService);
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
        actions = new List;
        actions->retain();
    }
    void TearDown() override
    {
        actions->release();
        BatchTest::TearDown();
    }

    // The type is set by hand, so a test can also offer a file under a type that does not fit its
    // content.
    MediaBrowserFile* itemOf(const std::string& path, int type)
    {
        MediaBrowserFile* entry = item(path);
        entry->mediaType = type;
        return entry;
    }
    // A movie cut short, as a copy that stopped half way leaves it.
    std::string truncatedMovie(const std::string& name)
    {
        // The whole movie is kept in home, so only the cut one lies in the folder of source files.
        std::string whole = home / "whole.mp4";
        EXPECT_TRUE(makeTestMovie(whole, "160x120", 1.0, 25, true));
        std::string path = files / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Keeps the first 3000 bytes; the quotes allow for spaces in the paths.
        EXPECT_EQ(std::system(("head -c 3000 '" + whole + "' > '" + path + "'").c_str()), 0);
        return path;
    }
    // The conversion flag chooses the route: true converts the movie directly, false exports it
    // frame by frame. The callers hand the result straight to the actions list.
    MBBatchMediaConverterSaveAsMovie* saveAsMovie(const char* format, bool conversion, const std::string& folder)
    {
        auto* save = new MBBatchMediaConverterSaveAsMovie;
        save->format = format;
        save->isConversion = conversion;
        save->folder = folder.c_str();
        save->writeSound = true;
        return save;
    }
    // Hides the base's run, which drives a job through the folder dialog. The converter is not
    // kept here; its end is known only through the RunEnd, which must therefore outlive the run.
    // Without a window the tests look at end.problems alone.
    void run(std::vector<MediaBrowserFile*> items, RunEnd& end, RootView* window = nullptr)
    {
        new MBBatchMediaConverter(window, catalogue, &listOf(items), actions, nullptr, false, nullptr, &end, true);
        ASSERT_TRUE(eventually([&] { return end.done.load(); }, 120.0));
        // Taking the mutex once waits for a holder that is still busy as done turns true, before
        // the caller reads the results and lets end go out of scope.
        std::lock_guard<std::mutex> settled(end.mutex);
    }
    List* actions { nullptr };
};

TEST(ConversionProblemsTest, AReasonGivesItsCauseInParentheses)
{
    // Without a cause the slot's text stands alone, with no empty parentheses after it.
    EXPECT_EQ(std::string(ConversionProblems::reason(ConversionUnreadableSlot).asCString()),
        slotText(ConversionUnreadableSlot));
    EXPECT_EQ(std::string(ConversionProblems::reason(ConversionMovieNotConvertedSlot, String("no pictures")).asCString()),
        slotText(ConversionMovieNotConvertedSlot) + " (no pictures)");
    // These texts are the starts that the tests below look for, and an empty one would let any
    // reason pass.
    for (int slot : { ConversionMergedOverSourceSlot, ConversionWrongKindSlot, ConversionUnreadableSlot,
             ConversionNoOutputNameSlot, ConversionOutputNotWrittenSlot, ConversionMovieNotWrittenSlot,
             ConversionMovieNotConvertedSlot, ConversionMetadataNotWrittenSlot })
        EXPECT_FALSE(slotText(slot).empty()) << "slot " << slot;
}

TEST(ConversionProblemsTest, ACauseLosesOnlyThePathOfTheRowsFile)
{
    struct Case {
        const char* detail;
        const char* path;
        const char* expected;
    };
    // The path goes only together with the colon after it, and only if it is the row's own. The
    // second case keeps the path of another file, the third stays whole because nothing would be
    // left after the colon, and the fourth has no path to remove.
    const Case cases[] = {
        { "/a/clip.mp4: holds no pictures", "/a/clip.mp4", "holds no pictures" },
        { "/a/out.mp4: cannot be written", "/a/clip.mp4", "/a/out.mp4: cannot be written" },
        { "/a/clip.mp4: ", "/a/clip.mp4", "/a/clip.mp4: " },
        { "out of memory", "", "out of memory" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ConversionProblems::withoutPath(String(c.detail), String(c.path)).asCString()), c.expected)
            << c.detail;
}

// A damaged movie fails with the reason the movie reader gives, whichever way it was to be
// converted; the report shows the reason beside the name.
TEST_F(ConversionReportTest, ADamagedMovieIsReportedWithTheReadersReason)
{
    std::string damaged = truncatedMovie("clips/cut.mp4");
    std::string out = folder("out");
    struct Case {
        const char* name;
        const char* format;
        bool conversion;
        int slot;
    };
    // The same damage gives a different slot by route: the direct conversion fails as a
    // conversion, the export already fails on reading the source.
    const Case cases[] = {
        { "direct conversion", "MPEG-4", true, ConversionMovieNotConvertedSlot },
        { "export frame by frame", "Quicktime Movie", false, ConversionUnreadableSlot },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list lasts through both cases; without this the second run would carry out the first
        // action again.
        actions->removeAll();
        actions->add(saveAsMovie(c.format, c.conversion, out));
        RunEnd end;
        run({ itemOf(damaged, MediaTypeMovie) }, end, root);
        EXPECT_TRUE(end.results.empty());
        EXPECT_EQ(end.failed, std::vector<std::string> { damaged });
        ASSERT_EQ(end.problems.size(), 1u);
        EXPECT_EQ(end.problems[0].first, damaged);
        const std::string& reason = end.problems[0].second;
        EXPECT_TRUE(startsWith(reason, slotText(c.slot))) << reason;
        // The blank and the two parentheses around a cause take 3 characters, so a reason longer
        // than the slot's text plus 3 holds a cause that is not empty.
        if (c.conversion) {
            // The reader's own words, without the path the row shows already.
            EXPECT_GT(reason.size(), slotText(c.slot).size() + 3) << reason;
            EXPECT_EQ(reason.find(damaged), std::string::npos) << reason;
        }
        std::vector<std::string> rows = reportRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], "cut.mp4: " + reason + "      (" + damaged + " )");
        EXPECT_TRUE(listingBytes(out).empty()) << "nothing is left of the attempt";
        // Takes the report away, as reportRows gathers the rows of every report under root and the
        // next case expects exactly one.
        root->deleteAllSubViews();
    }
}

// Every kind of failure says what it is.
TEST_F(ConversionReportTest, EachFailureOfAnImageRunHasItsReason)
{
    std::string out = folder("out");
    // A correct PNG signature followed by junk: the file is recognisable as a picture but cannot
    // be decoded.
    std::string damaged = file("damaged.png", "\x89PNG\r\n\x1a\n broken");
    std::string sound = file("song.mp3", "ID3");
    std::string good = files / "good.png";
    // A readable picture, so that its later failure can only come from the output name.
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + good + "'").c_str()), 0);
    auto* save = new MBBatchMediaConverterSaveAsImage;
    save->format = "jpg";
    save->folder = out.c_str();
    actions->add(save);
    RunEnd end;
    // The catalogue holds a file it could not read as of unknown kind; its name says what it is.
    run({ itemOf(damaged, MediaTypeUnknown), itemOf(sound, MediaTypeSound) }, end);
    // Looked up by path, so the order in which the run reports does not matter. A file that was
    // not reported yields an empty string here, which fails the checks below.
    std::map<std::string, std::string> reasons(end.problems.begin(), end.problems.end());
    EXPECT_TRUE(startsWith(reasons[damaged], slotText(ConversionUnreadableSlot) + " (")) << reasons[damaged];
    EXPECT_EQ(reasons[sound], slotText(ConversionWrongKindSlot));
    // A picture only FreeImage reads, with its reader's own words, which went to the standard
    // output alone.
    std::string junk = file("junk.pcx", "not a picture of any kind at all");
    // Each run gets a RunEnd of its own, since done and the gathered problems would otherwise
    // carry over from the run before.
    RunEnd freeImageEnd;
    run({ itemOf(junk, MediaTypeImage) }, freeImageEnd);
    ASSERT_EQ(freeImageEnd.problems.size(), 1u);
    EXPECT_TRUE(startsWith(freeImageEnd.problems[0].second, slotText(ConversionUnreadableSlot) + " (PCX: "))
        << freeImageEnd.problems[0].second;

    // A camera raw file that its decoder refuses, with the decoder's words, which went to the
    // standard error alone.
    std::string raw = file("broken.orf", "II*\0 not the rest of a camera's raw file");
    RunEnd rawEnd;
    run({ itemOf(raw, MediaTypeImage) }, rawEnd);
    ASSERT_EQ(rawEnd.problems.size(), 1u);
    std::string rawReason = rawEnd.problems[0].second;
    EXPECT_TRUE(startsWith(rawReason, slotText(ConversionUnreadableSlot) + " (")) << rawReason;

    // The list already holds this same action, so the new name applies to the next run. The reason
    // expected there is the slot's text alone, with no cause.
    save->newName = "Converted";
    RunEnd unnamed;
    run({ itemOf(good, MediaTypeImage) }, unnamed);
    ASSERT_EQ(unnamed.problems.size(), 1u);
    EXPECT_EQ(unnamed.problems[0], std::make_pair(good, slotText(ConversionNoOutputNameSlot)));
}

// The output is made, but its metadata cannot follow: the report names the output and says why,
// where the run used to print it and end as if all had gone in.
TEST_F(ConversionReportTest, AnOutputWithoutItsMetadataIsReported)
{
    std::string out = folder("out");
    std::string source = files / "beach.png";
    ASSERT_EQ(std::system(("convert -size 16x8 xc:teal '" + source + "'").c_str()), 0);
    // What stands at the output's sidecar cannot be written as one.
    std::filesystem::create_directories(std::filesystem::path(out) / "beach.xmp");
    auto* save = new MBBatchMediaConverterSaveAsImage;
    save->format = "jpg";
    save->folder = out.c_str();
    save->writeMetadata = true;
    actions->add(save);
    MediaBrowserFile* entry = itemOf(source, MediaTypeImage);
    auto* record = new MBMetadata;
    // Fields hold keys, not text, so the city is turned into one first. A single field is enough
    // to give the run something to write.
    record->fields[StaticMetadata_PSCITY] = MBMetadata::stringToKey(String("Lisbon"));
    entry->setMetadata(record);

    RunEnd end;
    run({ entry }, end, root);
    std::string output = std::filesystem::path(out) / "beach.jpg";
    // The picture counts as a result and not as a failure; only the problem list tells of the
    // metadata, under the output's path and not the source's.
    EXPECT_EQ(end.results, std::vector<std::string> { output });
    EXPECT_TRUE(end.failed.empty()) << "the conversion itself succeeded";
    ASSERT_EQ(end.problems.size(), 1u);
    EXPECT_EQ(end.problems[0].first, output);
    EXPECT_TRUE(startsWith(end.problems[0].second, slotText(ConversionMetadataNotWrittenSlot) + " ("))
        << end.problems[0].second;
    EXPECT_EQ(reportRows().size(), 1u);
}

// A merged movie that cannot be written at all is reported under its own name, not passed over
// in silence.
TEST_F(ConversionReportTest, AMergedMovieThatCannotBeWrittenIsReported)
{
    std::string clip = files / "clip.mp4";
    ASSERT_TRUE(makeTestMovie(clip, "160x120", 0.4, 25, false));
    auto* save = new MBBatchMediaConverterSaveAsMergedMovie;
    // The parent folder is never created. The clip itself is intact, so the destination is the
    // only thing that can fail.
    std::string destination = files / "no such folder/merged.mov";
    save->destination = destination.c_str();
    save->format = "Quicktime Movie";
    save->imageDuration = 1.0;
    actions->add(save);
    RunEnd end;
    run({ itemOf(clip, MediaTypeMovie) }, end, root);
    EXPECT_TRUE(end.results.empty());
    ASSERT_EQ(end.problems.size(), 1u);
    // A merged movie has no single source file to stand for it, so the row carries the
    // destination.
    EXPECT_EQ(end.problems[0].first, destination);
    EXPECT_TRUE(startsWith(end.problems[0].second, slotText(ConversionMovieNotWrittenSlot) + " ("))
        << end.problems[0].second;
    EXPECT_EQ(reportRows().size(), 1u);
}

} // namespace orvel

namespace orvel {

// A folder that takes no new file, or no more bytes: the report says what the system said.
TEST_F(ConversionReportTest, AnOutputTheFolderRefusesIsReportedWithTheSystemsReason)
{
    // Sized to overflow the small file system: 1200 x 1200 pixels take 1,440,000 bytes as an
    // uncompressed bmp even at one byte each, against the 1,048,576 of a "1m" mount.
    std::string source = files / "big.png";
    ASSERT_EQ(std::system(("convert -size 1200x1200 xc:teal '" + source + "'").c_str()), 0);
    struct Case {
        const char* name;
        bool readOnly;
        const char* cause;
    };
    for (const Case& c : { Case { "readonly", true, "Read-only file system" }, Case { "full", false, "No space left" } }) {
        SCOPED_TRACE(c.name);
        // Mounting takes rights that a test run may lack. The skip returns from the whole test, so
        // a refusal at the first case leaves out the second too.
        if (!mountOwnFileSystem(c.name, c.readOnly))
            GTEST_SKIP() << "no second file system can be mounted here";
        actions->removeAll();
        auto* save = new MBBatchMediaConverterSaveAsImage;
        save->format = "bmp";
        save->folder = (home / c.name).c_str();
        actions->add(save);
        RunEnd end;
        run({ itemOf(source, MediaTypeImage) }, end, root);
        EXPECT_TRUE(end.results.empty());
        ASSERT_EQ(end.problems.size(), 1u);
        const std::string& reason = end.problems[0].second;
        EXPECT_TRUE(startsWith(reason, slotText(ConversionOutputNotWrittenSlot) + " (")) << reason;
        // The cause is only the beginning of the system's message, such as "No space left" of "No
        // space left on device", so it is searched for inside the reason.
        EXPECT_NE(reason.find(c.cause), std::string::npos) << reason;
        // On the full file system some bytes may have been written before the error, so the
        // partial output has to be removed again.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(home / c.name) / "big.bmp")) << "nothing is left";
        root->deleteAllSubViews();
    }
}

} // namespace orvel
