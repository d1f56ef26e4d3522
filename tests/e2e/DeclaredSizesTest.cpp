// Tiny files whose headers declare huge sizes, tried as a new user would: each alone in a folder
// dropped on the program, clicked (which shows it in the Player) and rated by key. No step of any
// of them raises the program's peak memory, read from /proc, by more than 100 MB.

#include "e2e/support/ProcessMemory.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/TestPicture.h"
#include "support/DeclaringFiles.h"

#include <gtest/gtest.h>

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
    // The import passes it over as damaged, and its report says so.
    bool refusedAtImport = false;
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
    return {
        { "tagged.tif", declaring::tiffFile(tagged), true },
        { "chunk.png", declaring::pngFile(1, 1, false, 0x7FFFFFF0u), true, true },
        { "tall.tif", declaring::tiffFile(tall), false },
        // Its passes summed at the Player's size would take gigabytes.
        { "interlaced.png", declaring::pngFile(20000, 20000, true), false },
        { "thin.tif", declaring::tiffFile(thin), false },
        // 100 million pixels in 26 bytes of image data.
        { "flat.png", declaring::pngFile(10000, 10000, false), false },
        { "photo.jpg", photographDeclaring(10000, 10000), false },
    };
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
        if (file.refusedAtImport) {
            EXPECT_TRUE(session.itemNamed(stem).is_null());
            EXPECT_EQ(session.panels->closeImportReport().reasons[file.name], "damaged, or not a picture of its kind");
            std::cout << "[peak] " << file.name << ": import +" << (imported - before) / 1024 << " MB, passed over" << std::endl;
            continue;
        }
        program.waitUntil([&] { return !session.itemNamed(stem).is_null(); }, std::string("the item of ") + file.name);

        session.panels->clickNamed(stem);
        long shown = ProcessMemory::settledPeakKB(program.pid());
        EXPECT_LT(shown - imported, allowedKB) << "shown in the Player";

        session.window->key("1");
        program.waitUntil(
            [&] {
                json item = session.itemNamed(stem);
                return !item.is_null() && item["rate"] == 1;
            },
            "the rating in the grid");
        long rated = ProcessMemory::settledPeakKB(program.pid());
        EXPECT_LT(rated - shown, allowedKB) << "at the rating";
        if (file.refusesTheWrite)
            EXPECT_EQ(ProgramHome::readFile(folder / file.name), file.bytes) << "a refused write changed the file";
        std::cout << "[peak] " << file.name << ": import +" << (imported - before) / 1024 << " MB, Player +"
                  << (shown - imported) / 1024 << " MB, rating +" << (rated - shown) / 1024 << " MB" << std::endl;
    }
}
