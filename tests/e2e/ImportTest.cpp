// An import of a mixed folder as a user drops it: the pictures, the movie, the sound and the
// PDF become items; the damaged file, the empty one and the text named .png do not, and the
// import's report says so and why. The status line then counts the items by their kinds.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"
#include "support/DeclaringFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The shown views of the window that the test accepts; a view is shown when it and every view
// above it are visible.
std::vector<json> shownViews(MainWindow& window, const std::function<bool(const json&)>& accepts)
{
    std::vector<json> found;
    std::function<void(const json&)> walk = [&](const json& view) {
        if (!view.value("visible", false))
            return;
        if (accepts(view))
            found.push_back(view);
        for (const json& child : view.value("children", json::array()))
            walk(child);
    };
    walk(window.views());
    return found;
}

void makeMixedFolder(const fs::path& folder)
{
    fs::create_directories(folder);
    runFixtureTool({ "convert", "-size", "80x60", "gradient:red-blue", (folder / "photo.jpg").string() });
    runFixtureTool({ "convert", "-size", "60x40", "xc:lime", (folder / "shot.png").string() });
    runFixtureTool({ "convert", "-size", "50x50", "xc:orange", (folder / "leaf.webp").string() });
    runFixtureTool({ "convert", "-size", "40x30", "xc:cyan", (folder / "scan.tif").string() });
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1", "-c:v",
        "mpeg4", (folder / "walk.avi").string() });
    runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
        (folder / "voice.wav").string() });
    runFixtureTool({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
        "-sOutputFile=" + (folder / "report.pdf").string(), "-c",
        "<</PageSize [100 50]>> setpagedevice 1 0 0 setrgbcolor 0 0 100 50 rectfill showpage" });
    // A JPEG whose data past its start marker is no JPEG at all.
    std::ofstream(folder / "damaged.jpg", std::ios::binary) << "\xFF\xD8" << std::string(2000, 'x');
    std::ofstream(folder / "empty.jpg", std::ios::binary);
    std::ofstream(folder / "fake.png") << "only some text\n";
}

} // namespace

TEST(Import, AMixedFolderImportsWhatCanBeShownAndReportsTheRestWithTheReasons)
{
    ProgramHome home;
    fs::path mixed = home.path() / "Mixed";
    makeMixedFolder(mixed);

    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    window.waitUntilDrawn();
    BrowserPanels panels(program, window);
    json group = panels.dropFolder(mixed, 0);
    EXPECT_EQ(group["items"], 7) << group.dump();
    program.waitUntil([&] { return panels.gridNames().size() == 7; }, "the seven items in the grid");
    EXPECT_EQ(panels.gridNames(),
        (std::vector<std::string> { "leaf", "photo", "report", "scan", "shot", "voice", "walk" }));

    // The report: the three files passed over, each with why.
    BrowserPanels::ImportReport report = panels.closeImportReport();
    EXPECT_EQ(report.message, "3 files were not imported:");
    EXPECT_EQ(report.reasons, (std::map<std::string, std::string> { { "damaged.jpg", "damaged, or not a picture of its kind" },
                                  { "empty.jpg", "the file is empty" },
                                  { "fake.png", "damaged, or not a picture of its kind" } }));

    // Once the previews are in, the status line counts the items by kind, none "Not Imported".
    program.waitUntil(
        [&] {
            return !shownViews(window, [](const json& view) {
                std::string caption = view.value("caption", "");
                return caption.find("7 Clips") != std::string::npos
                    && caption.find("Not Imported") == std::string::npos;
            }).empty();
        },
        "the status line to count the seven items by kind");
}

// Beside a photograph, pictures of a few bytes whose headers declare tens of thousands of pixels
// a side: none of them could ever be shown, so the import passes each over and its report says
// why, and the status line counts the photograph alone, no item left as an unknown.
class ImportDropped : public ::testing::Test, protected ProgramSession {};

TEST_F(ImportDropped, PicturesWhoseHeadersDeclareWhatTheirFilesCannotHoldAreReportedWithWhy)
{
    fs::path folder = home.path() / "Declared";
    fs::create_directories(folder);
    runFixtureTool({ "convert", "-size", "100x100", "gradient:red-blue", (folder / "ok.jpg").string() });
    // A start, a frame of 65000 x 65000 and the end.
    std::ofstream(folder / "huge.jpg", std::ios::binary)
        << std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xFD\xE8\xFD\xE8\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 23);
    std::ofstream(folder / "huge.png", std::ios::binary) << declaring::pngFile(60000, 60000, false);
    declaring::TIFFPicture pastTheEnd;
    pastTheEnd.width = pastTheEnd.height = 50000;
    pastTheEnd.storedBytes = 2500000000u;
    pastTheEnd.heldBytes = 8;
    std::ofstream(folder / "huge.tif", std::ios::binary) << declaring::tiffFile(pastTheEnd);
    // Photoshop's header of 30000 x 30000 in three 8-bit channels, and nothing after it.
    std::ofstream(folder / "huge.psd", std::ios::binary)
        << declaring::photoshopHeader(30000, 30000) + declaring::big32(0);

    start();
    json group = panels->dropFolder(folder, 0);
    EXPECT_EQ(group["items"], 1) << group.dump();

    BrowserPanels::ImportReport report = panels->closeImportReport();
    EXPECT_EQ(report.message, "4 files were not imported:");
    auto damaged = [](const char* pixels) {
        return "damaged: its header declares " + std::string(pixels) + " pixels, more than the file holds";
    };
    EXPECT_EQ(report.reasons, (std::map<std::string, std::string> {
                                  { "huge.jpg", "damaged, or not a picture of its kind" },
                                  { "huge.png", damaged("60000 x 60000") },
                                  { "huge.tif", damaged("50000 x 50000") },
                                  { "huge.psd", damaged("30000 x 30000") },
                              }));
    program->waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "ok" }; }, "the photograph in the grid");
    program->waitUntil(
        [&] {
            return !shownViews(*window, [](const json& view) {
                return view.value("caption", "").find("1 Clip  (1 Image)") != std::string::npos;
            }).empty();
        },
        "the status line to count the photograph alone");
}

// PDF files beside others the import passes over: a page of a million points a side, which
// Ghostscript refuses and nothing could show, and a DNG that no reader takes, are named in the
// import's report with why, among the others sorted by name; a PDF whose header is right but whose body no reader takes is
// catalogued, and the report of unreadable files names it.
TEST_F(ImportDropped, PDFsThatCannotBeShownAreNamedWithWhyAndTheReportIsSortedByName)
{
    fs::path folder = home.path() / "Pages";
    fs::create_directories(folder);
    runFixtureTool({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
        "-sOutputFile=" + (folder / "ok.pdf").string(), "-c",
        "<</PageSize [100 50]>> setpagedevice 0 0 1 setrgbcolor 0 0 100 50 rectfill showpage" });
    std::ofstream(folder / "zz-huge.pdf", std::ios::binary)
        << "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 1000000 1000000] >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
    std::ofstream(folder / "broken.pdf", std::ios::binary) << "%PDF-1.4\n" << std::string(3000, 'q');
    std::ofstream(folder / "b-empty.jpg", std::ios::binary);
    std::ofstream(folder / "a-text.png") << "only some text\n";
    // A TIFF that says it is a DNG, which no reader here takes.
    runFixtureTool({ "convert", "-size", "40x30", "xc:cyan", (folder / "camera.tif").string() });
    runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-DNGVersion=1.4.0.0", (folder / "camera.tif").string() });
    fs::rename(folder / "camera.tif", folder / "camera.dng");

    start();
    json group = panels->dropFolder(folder, 0);
    EXPECT_EQ(group["items"], 2) << group.dump();
    BrowserPanels::ImportReport report = panels->closeImportReport();
    EXPECT_EQ(report.message, "4 files were not imported:");
    EXPECT_EQ(report.order, (std::vector<std::string> { "a-text.png", "b-empty.jpg", "camera.dng", "zz-huge.pdf" }));
    EXPECT_EQ(report.reasons["camera.dng"], "a camera raw file that could not be read");
    EXPECT_EQ(report.reasons["zz-huge.pdf"],
        "too large to show: its 1000000 x 1000000 pixels need more memory than a picture may take");

    BrowserPanels::FileReport unreadable = panels->closeFileReport("Unreadable Files");
    EXPECT_EQ(unreadable.message, "1 catalogued file could not be read:");
    EXPECT_EQ(unreadable.reasons, (std::map<std::string, std::string> { { "broken.pdf", "damaged, or not a picture of its kind" } }));
}

// A folder of 16-bit TIFF files named ".tiff" (one large enough to take a while to read, one
// tiled and compressed) beside an empty, a cut and a text ".jpg", chosen with File > Import...:
// while the pictures are read, the status line never counts an item as "Not Imported", and once
// they are in it counts them all as images, which with the files the report names make the folder.
class ImportChosen : public ::testing::Test, protected ProgramSession {};

TEST_F(ImportChosen, ItemsBeingReadAreNeverCountedAsNotImported)
{
    fs::path folder = home.path() / "Scans";
    fs::create_directories(folder);
    runFixtureTool({ "convert", "-size", "640x480", "gradient:", "-depth", "16", (folder / "small.tiff").string() });
    runFixtureTool({ "convert", "-size", "1200x900", "gradient:red-blue", "-depth", "16", "-define",
        "tiff:tile-geometry=256x256", "-compress", "LZW", (folder / "tiled.tiff").string() });
    runFixtureTool({ "convert", "-size", "2400x1800", "gradient:green-yellow", "-depth", "16",
        (folder / "large.tiff").string() });
    runFixtureTool({ "convert", "-size", "200x150", "gradient:", (home.path() / "whole.jpg").string() });
    std::ifstream whole(home.path() / "whole.jpg", std::ios::binary);
    std::string head(200, '\0');
    whole.read(head.data(), std::streamsize(head.size()));
    std::ofstream(folder / "cut.jpg", std::ios::binary) << head;
    std::ofstream(folder / "empty.jpg", std::ios::binary);
    std::ofstream(folder / "text.jpg") << "only some text\n";

    start();
    panels->clickNamed("Main Catalog");
    program->ask({ { "command", "answerPanel" }, { "paths", { folder.string() } } });
    window->chooseMenuItem("File", "Import...");

    std::set<std::string> statusLines;
    int pictures = 0;
    auto seen = [&] {
        std::string text;
        for (const std::string& line : statusLines)
            text += "\n" + line;
        return text;
    };
    try {
        program->waitUntil(
            [&] {
                for (const json& view : shownViews(*window, [](const json& view) {
                         return view.value("caption", "").find(" Clip") != std::string::npos;
                     })) {
                    std::string caption = view["caption"];
                    statusLines.insert(caption);
                    // The cut JPEG is an image or passed over, as much of it as its head shows.
                    for (int count : { 3, 4 })
                        if (caption.ends_with(std::to_string(count) + " Clips  (" + std::to_string(count) + " Images)"))
                            pictures = count;
                }
                return pictures > 0;
            },
            "the status line to count every item as an image");
    } catch (const std::exception&) {
        ADD_FAILURE() << "the status lines shown:" << seen();
        throw;
    }
    for (const std::string& line : statusLines)
        EXPECT_EQ(line.find("Not Imported"), std::string::npos) << line;
    // The items and the files the report names make the folder's six.
    BrowserPanels::ImportReport report = panels->closeImportReport();
    EXPECT_EQ(report.message, std::to_string(6 - pictures) + " files were not imported:");
    EXPECT_EQ(report.reasons.size(), size_t(6 - pictures));
}
