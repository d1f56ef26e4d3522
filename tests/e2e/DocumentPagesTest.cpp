// Pages of documents drawn as a reader shows them: a PDF made by Ghostscript and an EPS, black
// text on a page that paints no background, show white paper in the grid's previews and in the
// full-screen player, read from the screen.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/TestPicture.h"
#include "e2e/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace e2e;

namespace {

// How many pixels of the screen's rectangle are white, read with ImageMagick.
int whitePixels(int x, int y, int width, int height)
{
    std::string command = "DISPLAY=" + VirtualDisplay::shared().name() + " import -window root -crop "
        + std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y)
        + " +repage png:- | convert png:- -fuzz 2% -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:";
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        throw ProgramFailure("cannot run ImageMagick");
    int count = -1;
    if (fscanf(output, "%d", &count) != 1)
        count = -1;
    pclose(output);
    if (count < 0)
        throw ProgramFailure("ImageMagick read no pixels of the screen");
    return count;
}

int whitePixels(const json& frame)
{
    return whitePixels(frame["x"].get<int>(), frame["y"].get<int>(), frame["width"].get<int>(),
        frame["height"].get<int>());
}

const char* const blackText = "/Helvetica findfont 24 scalefont setfont 0 setgray 20 40 moveto (Page) show showpage";

} // namespace

TEST(DocumentPages, PDFAndEPSPagesShowOnWhite)
{
    ProgramHome home;
    std::filesystem::path folder = home.path() / "Documents";
    std::filesystem::create_directories(folder);
    runFixtureTool({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
        "-sOutputFile=" + (folder / "letter.pdf").string(), "-c",
        std::string("<</PageSize [200 100]>> setpagedevice ") + blackText });
    std::ofstream(folder / "figure.eps") << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n" << blackText << "\n";

    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    BrowserPanels panels(program, window);
    panels.dropFolder(folder, 0);
    for (const char* name : { "figure", "letter" }) {
        json cell = panels.waitForCell(name);
        // The preview fills the start of its cell: at 200 x 100 pages, more than a third of
        // a preview's 128 x 64 is paper around the word.
        json preview = cell;
        preview["width"] = 90;
        program.waitUntil([&] {
            window.waitUntilDrawn();
            return whitePixels(preview) > 1500;
        }, std::string("white paper in the preview of ") + name);
    }

    // The full-screen player shows the page of the selected file, 200 x 100 pixels in the middle
    // of the screen, also white.
    panels.clickNamed("letter");
    window.key("t", { "ctrl" });
    json full;
    program.waitUntil([&] {
        for (const json& shown : program.ask("windows")) {
            if (shown["visible"] && shown["front"] && shown["index"] != window.index())
                full = shown;
        }
        return !full.is_null();
    }, "the full-screen player");
    json frame = full["frame"];
    int centreX = frame["x"].get<int>() + frame["width"].get<int>() / 2;
    int centreY = frame["y"].get<int>() + frame["height"].get<int>() / 2;
    program.waitUntil([&] { return whitePixels(centreX - 100, centreY - 50, 200, 100) > 15000; },
        "white paper in the full-screen player");
}
