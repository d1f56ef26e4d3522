#include "platform/TemporaryFolder.h"

#include "batch/FileListMessageController.h"
#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/ListView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvel;

namespace {

class RevealRecorder : public FileListMessageController {
public:
    using FileListMessageController::FileListMessageController;
    std::vector<std::string> revealed;

protected:
    void reveal(const String& path) override { revealed.push_back(path.asCString()); }
};

class FileListMessageControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        report = new RevealRecorder("Copy Error\n", "The following files could not be copied :\n", root,
            { String("/Volumes/Disk/a.jpg"), String("b.jpg"), String("/c/d.png") });
    }
    void TearDown() override
    {
        root->deleteAllSubViews();
        root->release();
    }
    void press(int tag)
    {
        Button* button = nullptr;
        {
            ReadLockHold hold(View::structLock());
            for (View* view : report->contentView->subViews()) {
                if (auto* candidate = dynamic_cast<Button*>(view); candidate && candidate->tag() == tag)
                    button = candidate;
            }
        }
        ASSERT_NE(button, nullptr);
        ControlMessage click(ControlValueChanged, button);
        button->messageHandler->handle(&click);
    }

    RootView* root { nullptr };
    RevealRecorder* report { nullptr };
};

} // namespace

TEST_F(FileListMessageControllerTest, RowsShowNameAndPathAndStartSelected)
{
    EXPECT_EQ(FileListMessageController::rowText("/Volumes/Disk/a.jpg"), String("a.jpg      (/Volumes/Disk/a.jpg )"));
    EXPECT_EQ(FileListMessageController::rowText("b.jpg"), String("b.jpg      (b.jpg )"));
    EXPECT_EQ(report->nObjects(nullptr), 3);
    Object* row = report->object(nullptr, 2);
    EXPECT_EQ(row->asString(), String("d.png      (/c/d.png )"));
    row->release();
    EXPECT_EQ(report->object(nullptr, 3), nullptr);

    Rectangle frame = report->frame();
    EXPECT_EQ(frame.left, 500 - 320);
    EXPECT_EQ(frame.right - frame.left, 640);
    EXPECT_EQ(report->minWidth, 640);
    EXPECT_EQ(report->minHeight, 150);
}

TEST_F(FileListMessageControllerTest, RevealShowsTheSelectedPathsInRowOrder)
{
    press(FileListRevealTag);
    EXPECT_EQ(report->revealed, (std::vector<std::string> { "/Volumes/Disk/a.jpg", "b.jpg", "/c/d.png" }));
    EXPECT_EQ(report->superView(), root);

    report->revealed.clear();
    report->listView->deselectAll();
    press(FileListRevealTag);
    EXPECT_TRUE(report->revealed.empty());
}

TEST_F(FileListMessageControllerTest, OkClosesTheReport)
{
    report->retain();
    press(FloatingViewCloseButtonTag);
    EXPECT_EQ(report->superView(), nullptr);
    EXPECT_EQ(report->listView->listSource, nullptr);
    report->release();
}
