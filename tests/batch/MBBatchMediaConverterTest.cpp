#include "BatchTestSupport.h"
#include "ConverterRunEnd.h"

#include "batch/MBBatchMediaConverter.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "batch/MBBatchMediaConverterChangesHandler.h"
#include "catalog/MediaBrowserFile.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "media/FreeImageService.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/formats/FolderSequenceMedia.h"
#include "media/formats/FolderSequenceService.h"
#include "media/formats/ImageToolkitService.h"
#include "media/MediaType.h"
#include "metadata/ExifToolTags.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "render/Canvas.h"
#include "support/DeclaringFiles.h"
#include "support/PeakResident.h"
#include "support/TestPrerequisite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace orvel {

namespace {

struct Pixel {
    int x, y;
    uint32_t rgb;
};

// A scale step's settings and the size it gives.
struct ScaleCase {
    int mode;
    double width, height;
    int frame;
    int expectedWidth, expectedHeight;
};

} // namespace

class MBBatchMediaConverterTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        // As the application orders them: the system's reader decodes, FreeImage writes.
        MediaServer::server()->launchService(new ImageToolkitService);
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->launchService(sequenceService());
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
        actions = new List;
        actions->retain();
    }
    void TearDown() override
    {
        actions->release();
        BatchTest::TearDown();
    }
    virtual FolderSequenceService* sequenceService() { return new FolderSequenceService; }

    std::string image(const std::string& name, const std::string& drawing)
    {
        std::string path = files / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(std::system(("convert " + drawing + " '" + path + "'").c_str()), 0);
        return path;
    }
    MediaBrowserFile* imageItem(const std::string& path, int type = MediaTypeImage)
    {
        MediaBrowserFile* entry = item(path);
        entry->mediaType = type;
        return entry;
    }
    MBBatchMediaConverterSaveAsImage* saveAs(const char* format, const std::string& folder = { },
        const char* newName = "")
    {
        auto* save = new MBBatchMediaConverterSaveAsImage;
        save->format = format;
        save->folder = folder.c_str();
        save->newName = newName;
        save->quality = 0.95;
        return save;
    }

    // Runs the actions over the items and waits for the end.
    void run(std::vector<MediaBrowserFile*> items, RunEnd& end, RootView* window = nullptr,
        DestinationNameMap* names = nullptr, double seconds = 5.0)
    {
        new MBBatchMediaConverter(window, catalogue, &listOf(items), actions, nullptr, false, names, &end, true);
        ASSERT_TRUE(eventually([&] { return end.done.load(); }, seconds));
        // The run's thread may still be leaving the handler's lock.
        std::lock_guard<std::mutex> settled(end.mutex);
    }

    static Canvas* readBack(const std::string& path)
    {
        return MediaServer::server()->createCanvasFromURL(String(path.c_str()));
    }
    static uint32_t rgbAt(Canvas* canvas, int x, int y)
    {
        Color c = canvas->readColor(x, y);
        auto channel = [](float v) { return uint32_t(std::lround(v * 255)); };
        return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
    }
    static bool near(uint32_t a, uint32_t b, int tolerance)
    {
        for (int shift : { 0, 8, 16 }) {
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance)
                return false;
        }
        return true;
    }

    // The run's steps become a scale with these settings, then PNGs into the folder `out`.
    void scaleThenSave(int mode, double width, double height, int frame, const std::string& out)
    {
        actions->release();
        actions = new List;
        actions->retain();
        auto* scale = new MBBatchMediaConverterScale;
        scale->mode = mode;
        scale->width = width;
        scale->height = height;
        scale->frameWidth = frame;
        scale->frameHeight = frame;
        actions->add(scale);
        actions->add(saveAs("png", files / out));
        folder(out);
    }

    List* actions { nullptr };
};

// Crop, turn, scale and stamp, then every output format, read back.
TEST_F(MBBatchMediaConverterTest, StepsAppliedInOrderForEveryFormat)
{
    // 80 x 60 red with a blue top-left quarter.
    std::string source = image("in/quarter.png", "-size 80x60 xc:red -fill blue -draw 'rectangle 0,0 39,29'");
    auto* crop = new MBBatchMediaConverterCrop;
    crop->y = -10;
    crop->width = 60;
    crop->height = 40;
    auto* turn = new MBBatchMediaConverterTransform;
    turn->function = TransformRotate180;
    auto* scale = new MBBatchMediaConverterScale;
    scale->mode = MBBatchMediaConverterScale::Pixels;
    scale->method = MBBatchMediaConverterScale::BSpline;
    scale->width = 120;
    scale->height = 60;
    auto* mark = new MBBatchMediaConverterWatermark;
    auto* green = new Canvas;
    green->setSize(10, 10);
    green->clear(Color { 1, 0, 1, 0 });
    mark->setImage(green);
    mark->position = MBBatchMediaConverterWatermark::RightBottom;
    for (MBBatchMediaConverterAction* step : std::initializer_list<MBBatchMediaConverterAction*> { crop, turn, scale, mark })
        actions->add(step);

    // After the crop 60 x 30 (blue 40, red 20); turned: red 20, blue 40; doubled; green stamp
    // in the bottom-right 10 x 10.
    const std::vector<Pixel> expected { { 5, 30, 0xFF0000 }, { 100, 20, 0x0000FF }, { 115, 55, 0x00FF00 },
        { 105, 45, 0x0000FF } };
    for (const char* format : { "jpg", "png", "bmp", "gif", "tif", "tga" }) {
        SCOPED_TRACE(format);
        auto* info = new Dictionary;
        auto* save = saveAs(format, files / "out");
        save->setOutputInfo(info);
        folder("out");
        actions->add(save);
        RunEnd end;
        run({ imageItem(source) }, end);
        actions->remove(actions->length() - 1);

        std::string output = files / (std::string("out/quarter.") + format);
        ASSERT_EQ(end.results, std::vector<std::string> { output });
        EXPECT_TRUE(end.failed.empty());
        Canvas* back = readBack(output);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), 120);
        EXPECT_EQ(back->height(), 60);
        for (const Pixel& pixel : expected)
            EXPECT_TRUE(near(rgbAt(back, pixel.x, pixel.y), pixel.rgb, 48))
                << pixel.x << "," << pixel.y << " " << std::hex << rgbAt(back, pixel.x, pixel.y);
        back->release();
        Object* entry = info->object(String(output.c_str()));
        ASSERT_NE(entry, nullptr);
        auto* sizes = static_cast<Dictionary*>(entry);
        Object* width = sizes->object("width");
        EXPECT_EQ(static_cast<Integer*>(width)->value(), 120);
        width->release();
        entry->release();
    }
}

// A picture shrunk into a fixed frame lies centred between transparent bands.
TEST_F(MBBatchMediaConverterTest, ScaledPictureFittedIntoFrame)
{
    std::string source = image("wide.png", "-size 800x400 xc:navy");
    auto* scale = new MBBatchMediaConverterScale;
    scale->width = 100;
    scale->height = 100;
    scale->frameWidth = 100;
    scale->frameHeight = 100;
    actions->add(scale);
    actions->add(saveAs("png", files / "out"));
    folder("out");
    RunEnd end;
    run({ imageItem(source) }, end);
    ASSERT_EQ(end.results.size(), 1u);
    Canvas* back = readBack(end.results[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 100);
    EXPECT_EQ(back->height(), 100);
    EXPECT_EQ(back->readColor(50, 10).alpha, 0.f);
    EXPECT_EQ(back->readColor(50, 90).alpha, 0.f);
    EXPECT_EQ(back->readColor(50, 50).alpha, 1.f);
    back->release();
}

// A new size with the same pixel count is still a new picture, and a picture already small
// enough still goes into its frame.
TEST_F(MBBatchMediaConverterTest, SizesNotAreasDecideTheScale)
{
    const ScaleCase cases[] = {
        { MBBatchMediaConverterScale::Pixels, 100, 200, -1, 100, 200 },
        { MBBatchMediaConverterScale::MaximalSize, 400, 400, 300, 300, 300 },
    };
    std::string source = image("flat.png", "-size 200x100 xc:navy");
    for (const ScaleCase& c : cases) {
        scaleThenSave(c.mode, c.width, c.height, c.frame, "out" + std::to_string(c.mode));
        RunEnd end;
        run({ imageItem(source) }, end);
        ASSERT_EQ(end.results.size(), 1u);
        Canvas* back = readBack(end.results[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), c.expectedWidth) << c.mode;
        EXPECT_EQ(back->height(), c.expectedHeight) << c.mode;
        back->release();
    }
}

// A JPEG that the first step shrinks is decoded at the step's size, which is reckoned from the
// file's full size; the frame still follows, and the colours stay where they were. A truncated
// file gives the part that decodes, as its viewers show it (and as other converters do).
TEST_F(MBBatchMediaConverterTest, AShrunkJPEGKeepsTheSizeFrameAndColours)
{
    const ScaleCase cases[] = {
        { MBBatchMediaConverterScale::MaximalSize, 100, 100, -1, 100, 50 },
        { MBBatchMediaConverterScale::Percent, 30, 30, -1, 120, 60 },
        { MBBatchMediaConverterScale::Pixels, 50, 90, -1, 50, 90 },
        { MBBatchMediaConverterScale::MaximalSize, 100, 100, 100, 100, 100 },
    };
    std::string source = image("halves.jpg", "-size 200x200 xc:red xc:blue +append -quality 95");
    std::string whole = image("whole.jpg", "-size 400x200 xc:green -quality 95");
    std::string truncated = files / "truncated.jpg";
    std::string bytes = contentsOf(whole);
    file("truncated.jpg", bytes.substr(0, bytes.size() / 2));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ScaleCase& c = cases[i];
        scaleThenSave(c.mode, c.width, c.height, c.frame, "shrunk" + std::to_string(i));
        RunEnd end;
        run({ imageItem(source), imageItem(truncated) }, end);
        ASSERT_EQ(end.results.size(), 2u) << i;
        EXPECT_TRUE(end.failed.empty()) << i;
        auto halves = std::find_if(end.results.begin(), end.results.end(),
            [](const std::string& result) { return result.find("halves") != std::string::npos; });
        ASSERT_NE(halves, end.results.end()) << i;
        Canvas* back = readBack(*halves);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width(), c.expectedWidth) << i;
        EXPECT_EQ(back->height(), c.expectedHeight) << i;
        int middle = back->height() / 2;
        EXPECT_TRUE(near(rgbAt(back, 2, middle), 0xFF0000, 40)) << i << std::hex << " " << rgbAt(back, 2, middle);
        EXPECT_TRUE(near(rgbAt(back, back->width() - 3, middle), 0x0000FF, 40)) << i << std::hex << " "
                                                                                 << rgbAt(back, back->width() - 3, middle);
        if (c.frame > 0) {
            EXPECT_EQ(back->readColor(50, 5).alpha, 0.f);
            EXPECT_EQ(back->readColor(50, 50).alpha, 1.f);
        }
        back->release();
    }
}

// Outputs never replace a file: the pattern beside the source, and two sources of one name
// going into one folder.
TEST_F(MBBatchMediaConverterTest, NameClashesFindFreeNames)
{
    std::string first = image("a/IMG.png", "-size 8x8 xc:red");
    std::string second = image("b/IMG.png", "-size 8x8 xc:blue");
    std::string taken = file("a/IMG - Conv.png", "keep me");
    actions->add(saveAs("png", "", "<FILENAME> - Conv"));
    RunEnd beside;
    run({ imageItem(first) }, beside);
    EXPECT_EQ(beside.results, std::vector<std::string> { files / "a/IMG - Conv - 2.png" });
    EXPECT_EQ(contentsOf(taken), "keep me");

    actions->remove(0);
    actions->add(saveAs("png", files / "out/"));
    folder("out");
    RunEnd together;
    run({ imageItem(first), imageItem(second) }, together);
    std::sort(together.results.begin(), together.results.end());
    EXPECT_EQ(together.results, (std::vector<std::string> { files / "out/IMG - 2.png", files / "out/IMG.png" }));
    EXPECT_TRUE(together.failed.empty());
}

// Damaged files, items that are no picture and unnameable outputs are listed; the others are
// converted and nothing half-made is left.
TEST_F(MBBatchMediaConverterTest, FailuresListedAndSkipped)
{
    std::string good = image("good.png", "-size 8x8 xc:red");
    std::string damaged = file("damaged.png", "\x89PNG\r\n\x1a\n broken");
    std::string sound = file("song.mp3", "ID3");
    actions->add(saveAs("jpg", files / "out"));
    folder("out");
    RunEnd end;
    run({ imageItem(damaged), imageItem(good), imageItem(sound, MediaTypeSound) }, end, root);
    EXPECT_EQ(end.results, std::vector<std::string> { files / "out/good.jpg" });
    std::sort(end.failed.begin(), end.failed.end());
    EXPECT_EQ(end.failed, (std::vector<std::string> { damaged, sound }));
    EXPECT_FALSE(std::filesystem::exists(files / "out/damaged.jpg"));
    std::vector<std::string> listed = reported();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, end.failed);

    // A name pattern without the name token names nothing; a name map without an entry
    // neither, whatever the save action says.
    actions->remove(0);
    actions->add(saveAs("png", files / "out", "Conv"));
    RunEnd unnamed;
    run({ imageItem(good) }, unnamed);
    EXPECT_EQ(unnamed.failed, std::vector<std::string> { good });
    DestinationNameMap names { { String("elsewhere.png"), String((files / "out/x.png").c_str()) } };
    RunEnd unmapped;
    run({ imageItem(good) }, unmapped, nullptr, &names);
    EXPECT_EQ(unmapped.failed, std::vector<std::string> { good });
    EXPECT_FALSE(std::filesystem::exists(files / "out/x.png"));
}

namespace {

// A 16 x 16 JPEG whose frame says 10000 x 10000.
std::string photographDeclaringTenThousandSquare(const std::string& made)
{
    EXPECT_EQ(std::system(("convert -size 16x16 xc:gray '" + made + "'").c_str()), 0);
    std::ifstream in(made, std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame != std::string::npos)
        jpeg.replace(frame + 5, 4, { char(10000 >> 8), char(10000 & 0xFF), char(10000 >> 8), char(10000 & 0xFF) });
    return jpeg;
}

} // namespace

// Files of a few bytes that declare 100 million pixels are refused before their picture is
// decoded whole: the conversion's peak does not grow by the picture declared.
TEST_F(MBBatchMediaConverterTest, AFileThatCannotHoldThePictureItDeclaresIsRefusedBeforeItsDecode)
{
    declaring::TIFFPicture thin;
    thin.width = thin.height = 10000;
    thin.compression = 5;
    thin.storedBytes = 64;
    std::vector<std::string> declaring {
        file("thin.tif", declaring::tiffFile(thin)),
        file("flat.png", declaring::pngFile(10000, 10000, false)),
        file("photo.jpg", photographDeclaringTenThousandSquare(files / "made.jpg")),
    };
    actions->add(saveAs("jpg", files / "out"));
    folder("out");
    std::vector<MediaBrowserFile*> items;
    for (const std::string& path : declaring)
        items.push_back(imageItem(path));
    int64_t before = peakResidentBytes();
    RunEnd end;
    run(items, end);
    EXPECT_LT(peakResidentBytes() - before, int64_t(100) << 20);
    EXPECT_TRUE(end.results.empty());
    std::sort(end.failed.begin(), end.failed.end());
    std::sort(declaring.begin(), declaring.end());
    EXPECT_EQ(end.failed, declaring);
}

// A picture of more pixels than one is drawn at is converted at the drawn size, and the report
// says so beside the output; one within them is converted at its own size, unsaid.
TEST_F(MBBatchMediaConverterTest, APictureDrawnSmallerThanItsFileIsConvertedAndTheReportSaysSo)
{
    std::string large = image("large.jpg", "-size 10001x10001 gradient:red-blue -depth 8");
    std::string small = image("small.jpg", "-size 300x200 gradient:red-blue -depth 8");
    actions->add(saveAs("png", files / "out"));
    folder("out");
    RunEnd end;
    // A hundred million pixels take a while, the more under a sanitizer.
    run({ imageItem(large), imageItem(small) }, end, nullptr, nullptr, 120.0);
    ASSERT_EQ(end.results.size(), 2u);
    EXPECT_TRUE(end.failed.empty());
    std::string output = files / "out/large.png";
    ASSERT_EQ(end.problems.size(), 1u);
    EXPECT_EQ(end.problems[0].first, output);
    EXPECT_EQ(end.problems[0].second,
        "Converted at 9001 x 9001 pixels, not its own 10001 x 10001: a picture is drawn at 100 million pixels at most");
    Canvas* smallOut = readBack(files / "out/small.png");
    ASSERT_NE(smallOut, nullptr);
    EXPECT_EQ(smallOut->width(), 300);
    smallOut->release();
}

// Movie outputs are not made by this run: their items are listed, never counted as written.
// Lists without a save action end at once and write nothing.
TEST_F(MBBatchMediaConverterTest, RunsThatWriteNothing)
{
    std::string source = image("still.png", "-size 8x8 xc:red");
    auto* movie = new MBBatchMediaConverterSaveAsMovie;
    movie->folder = (files / "out").c_str();
    actions->add(movie);
    RunEnd movies;
    run({ imageItem(source, MediaTypeMovie) }, movies);
    EXPECT_TRUE(movies.results.empty());
    EXPECT_EQ(movies.failed, std::vector<std::string> { source });

    actions->remove(0);
    actions->add(new MBBatchMediaConverterCrop);
    RunEnd cropOnly;
    new MBBatchMediaConverter(root, catalogue, &listOf({ imageItem(source) }), actions, nullptr, false, nullptr,
        &cropOnly, true);
    EXPECT_TRUE(cropOnly.done.load());
    EXPECT_TRUE(cropOnly.failed.empty());
    EXPECT_TRUE(reported().empty());
    ReadLockHold hold(View::structLock());
    EXPECT_TRUE(root->subViews().empty());
}

// A movie becomes a new folder of numbered frames beside it, or one image of it.
TEST_F(MBBatchMediaConverterTest, MovieBecomesImageList)
{
    for (int i = 0; i < 5; ++i)
        image("clips/seq/f0" + std::to_string(i) + ".png", "-size 6x4 xc:gray" + std::to_string(i * 20));
    std::string sequence = files / "clips/seq/(* IMAGE SEQUENCE)";
    folder("clips/seq - Conv");
    auto* save = saveAs("png", "", "<FILENAME> - Conv");
    save->convertMovies = true;
    actions->add(save);
    RunEnd end;
    run({ imageItem(sequence, MediaTypeMovie) }, end);
    std::string list = files / "clips/seq - Conv - 2";
    ASSERT_EQ(end.results, std::vector<std::string> { list });
    EXPECT_TRUE(end.failed.empty());
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(list))
        written.push_back(entry.path().filename());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string> { "Frame 1.png", "Frame 2.png", "Frame 3.png", "Frame 4.png",
                           "Frame 5.png" }));

    save->singleFrame = true;
    RunEnd single;
    run({ imageItem(sequence, MediaTypeMovie) }, single);
    ASSERT_EQ(single.results, std::vector<std::string> { files / "clips/seq - Conv.png" });
    Canvas* back = readBack(single.results[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 6);
    back->release();
}

// Abort stops every worker at its next item; what was written stays and nothing is listed.
TEST_F(MBBatchMediaConverterTest, AbortStopsTheRun)
{
    std::string first = image("many/p0.png", "-size 600x600 -seed 1 plasma:fractal");
    std::vector<MediaBrowserFile*> items { imageItem(first) };
    for (int i = 1; i < 200; ++i) {
        std::string copy = files / ("many/p" + std::to_string(i) + ".png");
        std::filesystem::copy_file(first, copy);
        items.push_back(imageItem(copy));
    }
    actions->add(saveAs("png", files / "out"));
    folder("out");
    RunEnd end;
    auto* converter
        = new MBBatchMediaConverter(root, catalogue, &listOf(items), actions, nullptr, false, nullptr, &end, false);
    converter->retain();
    View* abort = converter->window->findSubViewWithStringID("abort");
    ASSERT_NE(abort, nullptr);
    press(dynamic_cast<Control*>(abort));
    abort->release();
    ASSERT_TRUE(eventually([&] { return end.done.load(); }));
    std::lock_guard<std::mutex> settled(end.mutex);
    EXPECT_TRUE(end.aborted);
    EXPECT_LT(end.results.size(), items.size());
    EXPECT_TRUE(end.failed.empty());
    for (const std::string& written : end.results)
        EXPECT_GT(std::filesystem::file_size(written), 0u);
    converter->release();
}

// "Write Metadata": every datum the item's record holds goes into the output in its XMP form and
// in its IPTC-IIM form, whichever of them the source held.
TEST_F(MBBatchMediaConverterTest, WrittenMetadataReachesTheOutputInBothForms)
{
    REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
    struct Datum {
        int xmpField, iimField;
        // Which of the two the source's record holds.
        bool inXMP, inIIM;
        const char* value;
        const char* xmpTag;
        const char* iimTag;
    };
    const Datum data[] = {
        { StaticMetadata_PSCITY, StaticMetadata_IPTCCity, true, true, "Lisbon", "XMP-photoshop:City", "IPTC:City" },
        { StaticMetadata_PSHEADLINE, StaticMetadata_IPTCHeadline, true, true, "Harbour at dawn", "XMP-photoshop:Headline",
            "IPTC:Headline" },
        { StaticMetadata_PSSTATE, StaticMetadata_IPTCProvinceState, true, false, "Estremadura", "XMP-photoshop:State",
            "IPTC:Province-State" },
        { StaticMetadata_PSCREDIT, StaticMetadata_IPTCCredit, false, true, "Anna", "XMP-photoshop:Credit", "IPTC:Credit" },
        { StaticMetadata_DCSUBJECT, StaticMetadata_IPTCKeywords, true, false, "harbour", "XMP-dc:Subject", "IPTC:Keywords" },
    };
    std::string source = image("tagged.jpg", "-size 16x8 xc:teal");
    MediaBrowserFile* entry = imageItem(source);
    auto* record = new MBMetadata;
    for (const Datum& datum : data) {
        if (datum.inXMP)
            record->fields[datum.xmpField] = MBMetadata::stringToKey(String(datum.value));
        if (datum.inIIM)
            record->fields[datum.iimField] = MBMetadata::stringToKey(String(datum.value));
    }
    entry->setMetadata(record);
    auto* save = saveAs("jpg", files / "out");
    save->writeMetadata = true;
    actions->add(save);
    folder("out");
    RunEnd end;
    run({ entry }, end);

    std::string output = files / "out/tagged.jpg";
    ASSERT_EQ(end.results, std::vector<std::string> { output });
    EXPECT_TRUE(end.problems.empty());
    auto tags = tagsOf(output);
    for (const Datum& datum : data) {
        for (const char* tag : { datum.xmpTag, datum.iimTag }) {
            // A list of one word is that word.
            nlohmann::json value = tags.count(tag) ? nlohmann::json::parse(tags[tag]) : nlohmann::json();
            if (value.is_array() && value.size() == 1)
                value = value[0];
            EXPECT_EQ(value, nlohmann::json(datum.value)) << tag;
        }
    }
}

namespace {

// Image sequences whose loads wait until the test lets them go: a sequence's record kept in the
// preview cache is there at once, its frames only after the load.
class HeldSequenceMedia : public FolderSequenceMedia {
public:
    explicit HeldSequenceMedia(const std::atomic<bool>& released) : m_released(released) { }
    int load(bool previewOnly, bool onMainThread) override
    {
        while (!m_released.load())
            Thread::sleep(0.002);
        return FolderSequenceMedia::load(previewOnly, onMainThread);
    }

private:
    const std::atomic<bool>& m_released;
};

class HeldSequenceService : public FolderSequenceService {
public:
    explicit HeldSequenceService(const std::atomic<bool>& released) : m_released(released) { }

protected:
    FolderSequenceMedia* newMedia() override { return new HeldSequenceMedia(m_released); }

private:
    const std::atomic<bool>& m_released;
};

} // namespace

class MBBatchMediaConverterHeldLoadTest : public MBBatchMediaConverterTest {
protected:
    void TearDown() override
    {
        released = true;
        MBBatchMediaConverterTest::TearDown();
    }
    FolderSequenceService* sequenceService() override { return new HeldSequenceService(released); }

    std::atomic<bool> released { false };
};

// A sequence whose record an earlier run kept: its frames are taken once its load has listed
// them, not as soon as the record is there, when its player has none to give.
TEST_F(MBBatchMediaConverterHeldLoadTest, AFrameOfASequenceIsTakenOnceItsLoadHasListedTheFrames)
{
    for (int i = 0; i < 5; ++i)
        image("clips/seq/f0" + std::to_string(i) + ".png", "-size 6x4 xc:gray" + std::to_string(i * 20));
    std::string sequence = files / "clips/seq/(* IMAGE SEQUENCE)";
    // The record as the sequence's first load keeps it: five frames of 6 x 4 at 25 a second.
    auto* kept = new MediaPreview;
    kept->retain();
    auto* picture = new Canvas;
    picture->setSize(128, 128);
    picture->clear(Color {});
    kept->setCanvas(picture);
    kept->mediaType = MediaTypeMovie;
    kept->width = 6;
    kept->height = 4;
    kept->pictureWidth = 6;
    kept->pictureHeight = 4;
    kept->fps = FolderSequenceMedia::frameRate;
    kept->duration = 5 / FolderSequenceMedia::frameRate;
    MediaServer::server()->previewCache()->addPreview(String(sequence.c_str()), kept, nullptr, nullptr);
    kept->release();

    auto* save = saveAs("png", "", "<FILENAME> - Conv");
    save->convertMovies = true;
    save->singleFrame = true;
    actions->add(save);
    RunEnd end;
    MediaBrowserFile* entry = imageItem(sequence, MediaTypeMovie);
    new MBBatchMediaConverter(nullptr, catalogue, &listOf({ entry }), actions, nullptr, false, nullptr, &end, true);
    // The run has the record and no frames; one that does not wait for them ends at once.
    ASSERT_TRUE(eventually([&] {
        Media* media = MediaServer::server()->parkedMedia(entry->urlID());
        return media && media->loadState.load() == MediaPreviewOnlyLoaded;
    }));
    eventually([&] { return end.done.load(); }, 1.0);
    released = true;
    ASSERT_TRUE(eventually([&] { return end.done.load(); }));
    std::lock_guard<std::mutex> settled(end.mutex);
    EXPECT_EQ(end.problems, (std::vector<std::pair<std::string, std::string>> { }));
    ASSERT_EQ(end.results, std::vector<std::string> { files / "clips/seq - Conv.png" });
    Canvas* back = readBack(end.results[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 6);
    back->release();
}

} // namespace orvel
