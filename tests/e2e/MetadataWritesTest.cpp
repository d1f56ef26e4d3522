// Writes of metadata as a user makes them, read back outside the program: a rating on a large
// movie and on a folder of raw files costs the program little memory, an undone rating takes its
// property out of the file again, a rating given by its key or typed into the Metadata pane
// reaches the EXIF ratings other programs read, also after a kill, and a field another program
// wrote before Save stays.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/ImmutableFiles.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"
#include "media/RawTestSupport.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

std::string exifTag(const fs::path& file, const std::string& tag)
{
    return fixtureToolOutput({ "exiftool", "-s3", "-" + tag, file.string() });
}

class MetadataWrites : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        folder = home.path() / "Shots";
        fs::create_directories(folder);
    }

    void dropFolder(size_t count)
    {
        panels->dropFolder(folder, 0);
        program->waitUntil([&] { return panels->gridNames().size() == count; }, "the files in the grid");
    }
    // Until the previews are made and the peak stays where it is.
    long long settledPeak() { return ProcessMemory::settledPeakKB(program->pid()); }
    void rateAll(const char* stars)
    {
        window->click(panels->grid()["objects"][0]["cell"]);
        window->key("a", { "ctrl" });
        window->key(stars);
    }
    // The text field of the metadata pane in the row of that label.
    json paneField(const std::string& label)
    {
        json views = window->views();
        auto labels = MainWindow::findViews(views, [&](const json& view) {
            return view["class"] == "Caption" && view["caption"] == label && view.value("visible", false);
        });
        if (labels.empty())
            throw ProgramFailure("no row " + label + " in the metadata pane");
        double y = MainWindow::centreY(labels[0]["frame"]);
        auto fields = MainWindow::findViews(views, [&](const json& view) {
            return view["class"] == "TextField" && view["tag"] == 1007 && view.value("visible", false)
                && std::fabs(MainWindow::centreY(view["frame"]) - y) < 8;
        });
        if (fields.empty())
            throw ProgramFailure("no field in the row " + label);
        return fields[0];
    }
    json buttonNamed(const std::string& caption)
    {
        auto found = MainWindow::findViews(window->views(), [&](const json& view) {
            return view["class"] == "Button" && view["caption"] == caption && view.value("visible", false);
        });
        return found.empty() ? json() : found[0];
    }
    json tabNamed(const std::string& title)
    {
        auto found = MainWindow::findViews(window->views(), [&](const json& view) {
            return view["id"].get<std::string>().starts_with("__TabView_Button_") && view["caption"] == title;
        });
        return found.empty() ? json() : found[0];
    }
    json layoutPopup()
    {
        auto found = MainWindow::findViews(window->views(), [&](const json& view) {
            return view["class"] == "PopupButton" && view["tag"] == 1006 && view.value("visible", false);
        });
        return found.empty() ? json() : found[0];
    }
    // The metadata pane, showing the fields of the layout of that name.
    void showMetadataLayout(const std::string& layout)
    {
        clickUntilShown([&] { return tabNamed("Metadata"); }, "the Metadata tab");
        clickUntilShown([&] { return layoutPopup(); }, "the layout pop-up");
        json open;
        program->waitUntil(
            [&] {
                open = layoutPopup();
                return !open.is_null() && open["open"].get<bool>();
            },
            "the layout pop-up open");
        window->click(MainWindow::itemNamed(open, layout)["frame"]);
        program->waitUntil([&] { return !layoutPopup()["open"].get<bool>(); }, "the layout pop-up closed");
    }
    void clickUntilShown(const std::function<json()>& find, const std::string& what)
    {
        json found;
        program->waitUntil(
            [&] {
                found = find();
                return !found.is_null();
            },
            what);
        window->click(found["frame"]);
    }

    // A JPEG whose XMP and EXIF ratings differ and a PNG rated in EXIF only, by exiftool.
    std::vector<fs::path> photosRatedApart()
    {
        const std::vector<std::pair<fs::path, std::vector<std::string>>> photos {
            { folder / "cups.jpg", { "-IFD0:Rating=2", "-IFD0:RatingPercent=25", "-XMP-xmp:Rating=4" } },
            { folder / "sail.png", { "-IFD0:Rating=5", "-IFD0:RatingPercent=99" } },
        };
        std::vector<fs::path> paths;
        for (const auto& [path, tagging] : photos) {
            runFixtureTool({ "convert", "-size", "120x80", "xc:teal", path.string() });
            std::vector<std::string> command { "exiftool", "-q", "-overwrite_original" };
            command.insert(command.end(), tagging.begin(), tagging.end());
            command.push_back(path.string());
            runFixtureTool(command);
            paths.push_back(path);
        }
        return paths;
    }
    // The IPTC block's Rate row is its last: the wheel over the pane brings it into view.
    void showRateRow(MetadataPane& pane)
    {
        program->waitUntil(
            [&] {
                json tab = pane.pane()["frame"];
                try {
                    if (MainWindow::centreY(pane.valueField("Rate")["frame"]) < tab["y"].get<double>() + tab["height"].get<double>() - 30)
                        return true;
                } catch (const ProgramFailure&) {
                    // Not among the rows built yet.
                }
                program->ask({ { "command", "scroll" }, { "window", window->index() }, { "dy", -3 }, { "x", 300 }, { "y", 300 } });
                return false;
            },
            "the Rate row shown");
    }
    void typeRate(MetadataPane& pane, const std::string& text)
    {
        showRateRow(pane);
        window->click(pane.valueField("Rate")["frame"]);
        window->key("a", { "ctrl" });
        program->ask({ { "command", "type" }, { "window", window->index() }, { "text", text } });
    }

    fs::path folder;
};

} // namespace

TEST_F(MetadataWrites, RatingAFourGigabyteMovieRawFilesAndALargeTiffAddsLessThanFiftyMegabytesToThePeak)
{
    // A real movie, made 4 GB long by a sparse tail; raw files of a small sensor that the
    // decoder identifies, 300 MB each; a TIFF of 300 MB, whose rating goes into the file itself.
    fs::path movie = folder / "long.mp4";
    runFixtureTool({ "ffmpeg", "-v", "quiet", "-f", "lavfi", "-i", "testsrc=size=160x120:duration=1", "-pix_fmt", "yuv420p",
        "-movflags", "+faststart", movie.string() });
    fs::resize_file(movie, 4ull << 30);
    std::vector<fs::path> raws;
    for (const char* name : { "a.ORF", "b.ORF", "c.ORF" }) {
        raws.push_back(folder / name);
        ASSERT_TRUE(orvel::DNGFixture {}.write(raws.back().string()));
        fs::resize_file(raws.back(), 300ull << 20);
    }
    fs::path tiff = folder / "scan.tif";
    runFixtureTool({ "convert", "-size", "320x240", "gradient:green-white", tiff.string() });
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=Scan", tiff.string() });
    fs::resize_file(tiff, 300ull << 20);
    start();
    dropFolder(5);
    long long before = settledPeak();

    rateAll("3");
    for (const fs::path& file : { movie, raws[0], raws[1], raws[2] }) {
        fs::path sidecar = fs::path(file).replace_extension(".xmp");
        program->waitUntil([&] { return fs::exists(sidecar) && exifTag(sidecar, "XMP:Rating") == "3\n"; },
            "the rating beside " + file.filename().string());
    }
    program->waitUntil([&] { return exifTag(tiff, "XMP:Rating") == "3\n"; }, "the rating in the TIFF file");
    EXPECT_EQ(exifTag(tiff, "XMP-dc:Title"), "Scan\n");
    EXPECT_FALSE(fs::exists(folder / "scan.xmp"));
    long long after = settledPeak();
    RecordProperty("peakGrowthKiB", std::to_string(after - before));
    EXPECT_LT(after - before, 50 * 1024) << "peak before " << before << " KiB, after " << after << " KiB";
    EXPECT_EQ(fs::file_size(movie), 4ull << 30);
}

TEST_F(MetadataWrites, AnUndoneRatingTakesThePropertyOutOfTheFile)
{
    fs::path photo = folder / "pier.jpg";
    runFixtureTool({ "convert", "-size", "120x80", "xc:orange", photo.string() });
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=Pier", photo.string() });
    std::string tagsBefore = fixtureToolOutput({ "exiftool", "-a", "-G1", "-XMP:all", "-IPTC:all", photo.string() });
    start();
    dropFolder(1);

    rateAll("4");
    program->waitUntil([&] { return exifTag(photo, "XMP:Rating") == "4\n"; }, "the rating in the file");
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return exifTag(photo, "XMP:Rating").empty(); }, "the rating taken out of the file");
    EXPECT_EQ(fixtureToolOutput({ "exiftool", "-a", "-G1", "-XMP:all", "-IPTC:all", photo.string() }), tagsBefore);
}

TEST_F(MetadataWrites, ARatingReachesTheExifRatingsOtherProgramsReadAndItsUndoGivesThemBack)
{
    struct Photo {
        fs::path path;
        std::vector<std::string> tagging;
        std::string stars, percent;
    };
    std::vector<Photo> photos {
        { folder / "cups.jpg", { "-IFD0:Rating=2", "-IFD0:RatingPercent=25" }, "2\n", "25\n" },
        // Rated apart by another program: its XMP and EXIF ratings differ.
        { folder / "pier.jpg", { "-IFD0:Rating=1", "-IFD0:RatingPercent=1", "-XMP-xmp:Rating=3" }, "1\n", "1\n" },
        // A PNG keeps its EXIF in a chunk of its own.
        { folder / "sail.png", { "-IFD0:Rating=5", "-IFD0:RatingPercent=99" }, "5\n", "99\n" },
    };
    for (const Photo& photo : photos) {
        runFixtureTool({ "convert", "-size", "120x80", "xc:teal", photo.path.string() });
        std::vector<std::string> command { "exiftool", "-q", "-overwrite_original", "-EXIF:Artist=Anna" };
        command.insert(command.end(), photo.tagging.begin(), photo.tagging.end());
        command.push_back(photo.path.string());
        runFixtureTool(command);
    }
    start();
    dropFolder(photos.size());

    rateAll("4");
    for (const Photo& photo : photos) {
        program->waitUntil([&] { return exifTag(photo.path, "XMP:Rating") == "4\n"; }, "the rating in the file");
        EXPECT_EQ(exifTag(photo.path, "IFD0:Rating"), "4\n") << photo.path;
        EXPECT_EQ(exifTag(photo.path, "IFD0:RatingPercent"), "75\n") << photo.path;
    }
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return exifTag(photos[0].path, "XMP:Rating").empty(); }, "the rating taken out of the file");
    program->waitUntil([&] { return exifTag(photos[1].path, "XMP:Rating") == "3\n"; }, "the other program's rating back");
    for (const Photo& photo : photos) {
        EXPECT_EQ(exifTag(photo.path, "IFD0:Rating"), photo.stars) << photo.path;
        EXPECT_EQ(exifTag(photo.path, "IFD0:RatingPercent"), photo.percent) << photo.path;
        EXPECT_EQ(exifTag(photo.path, "IFD0:Artist"), "Anna\n");
    }
}

// The pane's Rate field is a rating given like a key's: typed for files whose ratings differ, it
// replaces every rating they hold; a typing undone before Save gives nothing.
TEST_F(MetadataWrites, ARatingTypedIntoThePaneReachesTheExifRatingsAndATypingUndoneKeepsThem)
{
    auto photos = photosRatedApart();
    start();
    dropFolder(photos.size());
    showMetadataLayout("IPTC");
    MetadataPane pane(*program, *window);

    // One file: typed, undone, saved: the file keeps every rating it held.
    window->click(panels->cellNamed("cups"));
    program->waitUntil([&] { return pane.valueField("Rate")["text"] == "4"; }, "the file's rating in the pane");
    typeRate(pane, "1");
    window->key("z", { "ctrl" });
    program->waitUntil([&] { return pane.valueField("Rate")["text"] == "4"; }, "the typing undone");
    if (!buttonNamed("Save").is_null())
        window->click(buttonNamed("Save")["frame"]);
    program->waitForTicks(20);
    EXPECT_EQ(exifTag(photos[0], "XMP:Rating"), "4\n");
    EXPECT_EQ(exifTag(photos[0], "IFD0:Rating"), "2\n");
    EXPECT_EQ(exifTag(photos[0], "IFD0:RatingPercent"), "25\n");

    // Both, whose ratings differ: the typed rating replaces each one's, also where the XMP
    // rating was the one typed.
    window->click(panels->cellNamed("cups"));
    window->key("a", { "ctrl" });
    program->waitUntil([&] { return pane.valueField("Rate")["text"] != "4"; }, "both files' ratings in the pane");
    typeRate(pane, "4");
    clickUntilShown([&] { return buttonNamed("Save"); }, "Save offered");
    for (const fs::path& path : photos) {
        SCOPED_TRACE(path.filename().string());
        program->waitUntil([&] { return exifTag(path, "IFD0:Rating") == "4\n"; }, "the typed rating in the file");
        EXPECT_EQ(exifTag(path, "XMP:Rating"), "4\n");
        EXPECT_EQ(exifTag(path, "IFD0:RatingPercent"), "75\n");
    }
}

// Killed while the typed rating waits for a file the system does not let it write: the next
// start finishes it, the EXIF ratings of the file whose XMP held those stars already among it.
TEST_F(MetadataWrites, ARatingTypedIntoThePaneAndCutByAKillIsWrittenWholeAtTheNextStart)
{
    REQUIRE_PREREQUISITE(haveProgram("chattr"), "chattr");
    auto photos = photosRatedApart();
    ImmutableFiles locked;
    if (!locked.make({ photos[0] }))
        GTEST_SKIP() << "files cannot be made immutable here (chattr +i needs root and a file system that has the flag)";
    start();
    dropFolder(photos.size());
    showMetadataLayout("IPTC");
    MetadataPane pane(*program, *window);
    window->click(panels->cellNamed("cups"));
    window->key("a", { "ctrl" });
    program->waitUntil([&] { return pane.valueField("Rate")["text"] != "4"; }, "both files' ratings in the pane");
    typeRate(pane, "4");
    pane.save();
    program->waitUntil([&] { return exifTag(photos[1], "IFD0:Rating") == "4\n"; }, "the other file written");
    program->sendSignal(SIGKILL);
    EXPECT_EQ(program->waitForExit(), 128 + SIGKILL);
    EXPECT_EQ(exifTag(photos[0], "IFD0:Rating"), "2\n") << "the file that refused kept its own";

    locked.release();
    start();
    for (const fs::path& path : photos) {
        SCOPED_TRACE(path.filename().string());
        program->waitUntil([&] { return exifTag(path, "IFD0:Rating") == "4\n"; }, "the typed rating in the file");
        EXPECT_EQ(exifTag(path, "XMP:Rating"), "4\n");
        EXPECT_EQ(exifTag(path, "IFD0:RatingPercent"), "75\n");
    }
}

TEST_F(MetadataWrites, AFieldAnotherProgramWroteBetweenTheEditAndSaveStaysInTheFile)
{
    // A TIFF file keeps its IPTC-IIM block in a tag of its own, edited as a JPEG file's is.
    const std::vector<fs::path> photos = { folder / "quay.jpg", folder / "pier.tif" };
    for (const fs::path& photo : photos) {
        runFixtureTool({ "convert", "-size", "120x80", "xc:teal", photo.string() });
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-IPTC:Headline=Sea", "-XMP-photoshop:Headline=Sea", photo.string() });
    }
    start();
    dropFolder(photos.size());
    showMetadataLayout("IPTC");
    for (const fs::path& photo : photos) {
        SCOPED_TRACE(photo.filename().string());
        std::string warnings = fixtureToolOutput({ "exiftool", "-validate", "-warning", "-a", photo.string() });
        window->click(panels->cellNamed(photo.stem().string()));
        program->waitUntil([&] { return paneField("Headline")["text"] == "Sea"; }, "the headline in the pane");

        window->click(paneField("Headline")["frame"]);
        window->key("a", { "ctrl" });
        program->ask({ { "command", "type" }, { "window", window->index() }, { "text", "Harbour" } });
        // Another program writes the file while the edit waits for Save.
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-IPTC:City=Kiel", "-XMP-photoshop:City=Kiel", photo.string() });
        clickUntilShown([&] { return buttonNamed("Save"); }, "Save offered");

        program->waitUntil([&] { return exifTag(photo, "IPTC:Headline") == "Harbour\n"; }, "the new headline in the file");
        EXPECT_EQ(exifTag(photo, "XMP-photoshop:Headline"), "Harbour\n");
        EXPECT_EQ(exifTag(photo, "IPTC:City"), "Kiel\n");
        EXPECT_EQ(exifTag(photo, "XMP-photoshop:City"), "Kiel\n");
        EXPECT_EQ(fixtureToolOutput({ "exiftool", "-validate", "-warning", "-a", photo.string() }), warnings);
    }
}
