// Tiny files whose headers declare huge sizes, tried as a new user would: each alone in a folder
// dropped on the program, clicked (which shows it in the Player), rated by key, given a keyword
// and a headline, shown full screen and published in a gallery; a picture or movie whose header
// already shows that it cannot be decoded is passed over by the import, which says why. No step of any
// of them raises the program's peak memory, read from /proc, by more than 100 MB.

#include "e2e/support/KeywordsPane.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"
#include "support/DeclaringFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <unistd.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

struct DeclaringFile {
    const char* name;
    std::string bytes;
    // Its XMP cannot be written into it: the write is refused and the file stays as it is.
    bool refusesTheWrite;
    // Why the import's report says it passed the file over; empty when it becomes an item.
    std::string refusedAtImport = "";
};

// A photograph of 16 x 16 pixels whose frame header declares width x height.
std::string photographDeclaring(uint16_t width, uint16_t height)
{
    fs::path made = fs::temp_directory_path() / ("declaring-" + std::to_string(getpid()) + ".jpg");
    runFixtureTool({ "convert", "-size", "16x16", "xc:gray", made.string() });
    std::string jpeg = ProgramHome::readFile(made);
    fs::remove(made);
    size_t frame = jpeg.find("\xFF\xC0");
    if (frame == std::string::npos)
        throw ProgramFailure("no baseline frame in the photograph ImageMagick made");
    jpeg.replace(frame + 5, 4, { char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF) });
    return jpeg;
}

// A movie of one second whose sample size table declares half a billion entries.
std::string movieDeclaringSamples()
{
    fs::path made = fs::temp_directory_path() / ("declaring-" + std::to_string(getpid()) + ".mp4");
    runFixtureTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-t", "1",
        "-c:v", "mpeg4", made.string() });
    std::string movie = ProgramHome::readFile(made);
    fs::remove(made);
    size_t table = movie.find("stsz");
    if (table == std::string::npos)
        throw ProgramFailure("no sample size table in the movie ffmpeg made");
    // After the box's type: version and flags, the common size, then the count.
    movie.replace(table + 12, 4, "\x20\x00\x00\x00", 4);
    return movie;
}

std::vector<DeclaringFile> declaringFiles()
{
    declaring::TIFFPicture tagged; // its XMP tag declares 0xF0000000 bytes, in 27 KB
    tagged.xmpCount = 0xF0000000u;
    tagged.heldBytes = 27 << 10;
    declaring::TIFFPicture tall; // 1 x 536,870,911 pixels in 138 bytes
    tall.height = 536870911;
    tall.heldBytes = 8;
    declaring::TIFFPicture thin; // 100 million pixels in 64 bytes of LZW
    thin.width = thin.height = 10000;
    thin.compression = 5;
    thin.storedBytes = 64;
    auto damaged = [](const char* pixels) {
        return "damaged: its header declares " + std::string(pixels) + " pixels, more than the file holds";
    };
    return {
        { "tagged.tif", declaring::tiffFile(tagged), true },
        { "chunk.png", declaring::pngFile(1, 1, false, 0x7FFFFFF0u), true, "damaged, or not a picture of its kind" },
        { "tall.tif", declaring::tiffFile(tall), false, damaged("1 x 536870911") },
        { "interlaced.png", declaring::pngFile(20000, 20000, true), false, damaged("20000 x 20000") },
        { "thin.tif", declaring::tiffFile(thin), false, damaged("10000 x 10000") },
        // 100 million pixels in 26 bytes of image data.
        { "flat.png", declaring::pngFile(10000, 10000, false), false, damaged("10000 x 10000") },
        { "photo.jpg", photographDeclaring(10000, 10000), false, damaged("10000 x 10000") },
        // 268 million white pixels in 38 bytes, a picture ImageMagick decodes (in 1.2 GB): libwebp
        // holds a lossless picture whole to decode it, at any size asked.
        { "white.webp", declaring::webpFile(16383, 16383), false,
            "too large to show: its 16383 x 16383 pixels need more memory than a picture may take" },
        // FFmpeg refuses the table at the header: the movie could never play.
        { "samples.mp4", movieDeclaringSamples(), false, "damaged, or not a movie or sound of its kind" },
        // A page of 700 metres square, which no decoder could draw.
        { "page.eps",
            "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 2000000 2000000\n"
            "0 setgray 0 0 moveto 2000000 2000000 lineto stroke showpage\n",
            false, "too large to show: its 2000000 x 2000000 pixels need more memory than a picture may take" },
    };
}

// The index of the shown front window other than `main`; -1 when `wait` is false and there is none.
int frontWindowBesides(ProgramUnderTest& program, int main, bool wait = true)
{
    int found = -1;
    auto look = [&] {
        for (const json& shown : program.ask("windows"))
            if (shown["visible"] && shown["front"] && shown["index"] != main)
                found = shown["index"];
        return found >= 0;
    };
    if (wait)
        program.waitUntil(look, "the full-screen player");
    else
        look();
    return found;
}

bool holdsAPage(const fs::path& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".html")
            return true;
    return false;
}

// The Ok button of the report a job shows at its end; null when none shows.
json reportsOk(MainWindow& window)
{
    for (const json& dialog : MainWindow::shownDialogs(window.views()))
        for (const json& ok : MainWindow::findViews(dialog, [](const json& view) { return view.value("caption", "") == "Ok"; }))
            return ok;
    return nullptr;
}

void closeReport(ProgramSession& session, const std::string& what)
{
    json ok;
    session.program->waitUntil([&] { return !(ok = reportsOk(*session.window)).is_null(); }, what);
    session.window->click(ok["frame"]);
    session.program->waitUntil([&] { return reportsOk(*session.window).is_null(); }, what + " closed");
}

} // namespace

TEST(DeclaredSizes, NoTinyFileRaisesThePeakByMoreThanAHundredMegabytes)
{
    constexpr long allowedKB = 100 * 1024;
    for (const DeclaringFile& file : declaringFiles()) {
        SCOPED_TRACE(file.name);
        // A program of its own for each file: the peak of one does not hide the next one's.
        ProgramSession session;
        std::string stem = fs::path(file.name).stem().string();
        fs::path folder = session.home.path() / ("Declaring " + stem);
        fs::create_directories(folder);
        std::ofstream(folder / file.name, std::ios::binary) << file.bytes;
        session.start();
        ProgramUnderTest& program = *session.program;
        long before = ProcessMemory::settledPeakKB(program.pid());

        // A picture beside it keeps the folder's group when the import passes it over.
        runFixtureTool({ "convert", "-size", "16x16", "xc:teal", (folder / "beside.png").string() });
        session.panels->dropFolder(folder, 0);
        program.waitUntil([&] { return !session.itemNamed("beside").is_null(); }, "the picture beside it");
        long imported = ProcessMemory::settledPeakKB(program.pid());
        EXPECT_LT(imported - before, allowedKB) << "at the import";
        if (!file.refusedAtImport.empty()) {
            EXPECT_TRUE(session.itemNamed(stem).is_null());
            EXPECT_EQ(session.panels->closeImportReport().reasons[file.name], file.refusedAtImport);
            std::cout << "[peak] " << file.name << ": import +" << (imported - before) / 1024 << " MB, passed over" << std::endl;
            continue;
        }
        program.waitUntil([&] { return !session.itemNamed(stem).is_null(); }, std::string("the item of ") + file.name);

        session.panels->clickNamed(stem);
        std::string steps;
        long last = imported;
        auto measure = [&](const char* step) {
            long peak = ProcessMemory::settledPeakKB(program.pid());
            EXPECT_LT(peak - last, allowedKB) << step;
            steps += std::string(", ") + step + " +" + std::to_string((peak - last) / 1024) + " MB";
            last = peak;
        };
        measure("shown in the Player");

        session.window->key("1");
        program.waitUntil(
            [&] {
                json item = session.itemNamed(stem);
                return !item.is_null() && item["rate"] == 1;
            },
            "the rating in the grid");
        measure("at the rating");
        if (file.refusesTheWrite)
            closeReport(session, "the report of the write refused");

        KeywordsPane keywords(program, *session.window, *session.panels);
        keywords.show();
        keywords.dropKeyword("Europe");
        keywords.waitForRows({ "Europe", "World" }, "the keyword added");
        measure("at the keyword");
        if (file.refusesTheWrite)
            closeReport(session, "the report of the keyword's write refused");

        MetadataPane metadata(program, *session.window);
        metadata.showIPTC();
        session.window->click(metadata.valueField("Headline")["frame"]);
        metadata.type("Harbour");
        metadata.save();
        measure("at the field saved");
        if (file.refusesTheWrite) {
            closeReport(session, "the report of the headline's write refused");
            EXPECT_EQ(ProgramHome::readFile(folder / file.name), file.bytes) << "a refused write changed the file";
        }

        session.panels->clickNamed(stem);
        session.window->key("t", { "ctrl" });
        int fullScreen = frontWindowBesides(program, session.window->index());
        measure("full screen");
        program.ask({ { "command", "key" }, { "window", fullScreen }, { "key", "Escape" }, { "modifiers", json::array() } });
        program.waitUntil([&] { return frontWindowBesides(program, session.window->index(), false) < 0; },
            "the full-screen player closed");

        fs::path gallery = session.home.path() / "Web";
        fs::create_directories(gallery);
        // The export publishes the group the Groups panel selects.
        session.panels->clickNamed(folder.filename().string());
        session.window->chooseMenuItem("File", "HTML Export...");
        json exportButton;
        program.waitUntil([&] {
            for (const json& dialog : MainWindow::shownDialogs(session.window->views()))
                for (const json& button : MainWindow::findViews(
                         dialog, [](const json& view) { return view.value("caption", "") == "Export..."; }))
                    exportButton = button;
            return !exportButton.is_null() && !session.panels->listShowing("Black (Outlined)").is_null();
        }, "the export dialog and its gallery models");
        session.panels->clickNamed("Black (Outlined)");
        program.ask({ { "command", "answerPanel" }, { "paths", { gallery.string() } } });
        session.window->click(exportButton["frame"]);
        program.waitUntil([&] {
            return session.panels->currentCatalogue()["workingThreads"] == 0 && holdsAPage(gallery);
        }, "the gallery written", std::chrono::seconds(60));
        measure("at the gallery export");

        std::cout << "[peak] " << file.name << ": import +" << (imported - before) / 1024 << " MB" << steps << std::endl;
    }
}
