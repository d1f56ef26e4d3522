// A named pipe called like a picture, given on the command line beside a folder: the import
// does not open it (that would hold it until some program wrote to the pipe), finishes with
// the folder's pictures and says why the pipe was passed over.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace e2e;
namespace fs = std::filesystem;

TEST(CommandLinePipe, APipeGivenBesideAFolderIsPassedOverWithAMessageAndTheImportFinishes)
{
    ProgramHome home;
    fs::path folder = home.path() / "Shots";
    fs::create_directories(folder);
    for (const char* name : { "one.jpg", "two.jpg", "three.jpg" })
        runFixtureTool({ "convert", "-size", "60x40", "gradient:red-blue", (folder / name).string() });
    fs::path pipe = home.path() / "x.jpg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    ProgramUnderTest program(home, { folder.string(), pipe.string() });
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    window.waitUntilDrawn();
    BrowserPanels panels(program, window);
    BrowserPanels::ImportReport report = panels.closeImportReport();
    EXPECT_EQ(report.message, "1 file was not imported:");
    EXPECT_EQ(report.reasons,
        (std::map<std::string, std::string> { { "x.jpg", "not a regular file (a pipe, a socket or a device)" } }));
    program.waitUntil([&] { return panels.gridNames().size() == 3; }, "the folder's three pictures in the grid");
    EXPECT_EQ(panels.gridNames(), (std::vector<std::string> { "one", "three", "two" }));
}
