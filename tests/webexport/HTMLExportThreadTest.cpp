#include "WebExportTestSupport.h"

#include "media/Eventually.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "webexport/GalleryText.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace orvel;

namespace fs = std::filesystem;

// A whole run on its own thread: the window shows, the folders are made, Abort stops the run
// and the report says so, and at the end the window is hidden but stays in the tree.
TEST(HTMLExportThreadTest, ARunPreparesTheGalleryAndHidesItsWindow)
{
    WebExportFixture f;
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 1000, 700 });
    auto* selection = new List;
    selection->add(f.group("Trip", { f.item(1, 2, "/p/a.jpg") }));
    std::string destination = f.home / "out";
    fs::create_directories(destination);

    auto* run = new HTMLExportThread("My Trip", f.model, root, f.library, true, destination.c_str(), selection);
    run->retain();
    ASSERT_NE(run->progressWindow, nullptr);
    EXPECT_EQ(run->progressWindow->rootView(), root);

    ControlMessage report(ControlValueChanged, run->abortButton);
    run->abortButton->messageHandler->handle(&report);
    EXPECT_TRUE(run->aborted);

    ASSERT_TRUE(eventually([&] { return run->hasExited(); }, exportRunSeconds));
    EXPECT_FALSE(run->progressWindow->isVisible());
    EXPECT_EQ(run->progressWindow->rootView(), root);
    EXPECT_EQ(run->galleryFolder.asCString(), destination + "/my_trip");
    for (const char* name : { "previews", "media", "css", "images", "javascript" })
        EXPECT_TRUE(fs::is_directory(destination + "/my_trip/" + name)) << name;
    ASSERT_FALSE(run->report.empty());
    EXPECT_EQ(run->report.back(), GalleryText::text(GalleryText::Stopped));
    EXPECT_FALSE(fs::exists(destination + "/my_trip/css/standard.css"));
    run->release();
    root->release();
}
