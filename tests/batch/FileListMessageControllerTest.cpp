/*
 * Checks the window that lists files with their paths and, where given, the reasons they are
 * listed. The first tests share a fixture with a subclass that records revealed paths, and they
 * press its buttons by calling the message handlers directly. The layout tests build the real
 * class with notes and measure the list, its scroll view and its cell. Both setups hold their own
 * reference to the root view, and empty it before they give that reference back.
 */
#include "platform/TemporaryFolder.h"

#include "batch/FileListMessageController.h"
#include "batch/FileReportCell.h"
#include "core/RWLockGuards.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/ListView.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <set>

using namespace orvel;

namespace {

class RevealRecorder : public FileListMessageController {
public:
    using FileListMessageController::FileListMessageController;
    std::vector<std::string> revealed;

protected:
    // Replaces the base class's action, so a test can compare the paths and their order with the
    // rows.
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
    // Sends the button with this tag the message of a click. The read lock covers only the search
    // and ends with the inner block, so the handler runs without it; the OK button's handler takes
    // the report out of the tree.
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
    // The name is what follows the last slash, so a path without a folder appears twice in its
    // row.
    EXPECT_EQ(FileListMessageController::rowText("/Volumes/Disk/a.jpg"), String("a.jpg      (/Volumes/Disk/a.jpg )"));
    EXPECT_EQ(FileListMessageController::rowText("b.jpg"), String("b.jpg      (b.jpg )"));
    EXPECT_EQ(report->nObjects(nullptr), 3);
    Object* row = report->object(nullptr, 2);
    EXPECT_EQ(row->asString(), String("d.png      (/c/d.png )"));
    // The row comes with a reference for the caller, which has to be released.
    row->release();
    EXPECT_EQ(report->object(nullptr, 3), nullptr);

    Rectangle frame = report->frame();
    // The report is centred: half of the root's 1000 is 500, less half of 640, which puts the left
    // edge at 180.
    EXPECT_EQ(frame.left, 500 - 320);
    EXPECT_EQ(frame.right - frame.left, 640);
    EXPECT_EQ(report->minWidth, 640);
    EXPECT_EQ(report->minHeight, 150);
}

TEST_F(FileListMessageControllerTest, RevealShowsTheSelectedPathsInRowOrder)
{
    // Nothing was selected by hand: the rows start selected, so all three paths come back.
    press(FileListRevealTag);
    EXPECT_EQ(report->revealed, (std::vector<std::string> { "/Volumes/Disk/a.jpg", "b.jpg", "/c/d.png" }));
    // Revealing leaves the report open, unlike OK.
    EXPECT_EQ(report->superView(), root);

    report->revealed.clear();
    report->listView->deselectAll();
    press(FileListRevealTag);
    EXPECT_TRUE(report->revealed.empty());
}

TEST_F(FileListMessageControllerTest, OkClosesTheReport)
{
    // Closing takes the report out of the tree; this extra reference keeps it readable for the
    // checks that follow.
    report->retain();
    press(FloatingViewCloseButtonTag);
    EXPECT_EQ(report->superView(), nullptr);
    EXPECT_EQ(report->listView->listSource, nullptr);
    report->release();
}

namespace {

struct LaidOutReport {
    RootView* root { nullptr };
    FileListMessageController* report { nullptr };

    // Notes belong to paths by position; an empty string means that the file has no reason to
    // show.
    LaidOutReport(const std::vector<String>& paths, const std::vector<String>& notes)
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 800 });
        report = new FileListMessageController("Copy Error\n", "The following files could not be copied :\n", root,
            paths, notes);
    }
    ~LaidOutReport()
    {
        root->deleteAllSubViews();
        root->release();
    }
    ScrollView* scroll() const { return dynamic_cast<ScrollView*>(report->listView->superView()); }
    FileReportCell* cell() const { return dynamic_cast<FileReportCell*>(report->listView->columnCells.at(0)); }
};

// Thirty times 18 characters makes 540, far more than one line of a list 640 wide can show.
String longReason()
{
    String reason;
    for (int word = 0; word < 30; ++word)
        reason += "permission denied ";
    return reason;
}

} // namespace

// One row starts at the top of the list, not in its middle.
TEST(FileListMessageControllerLayout, ASingleRowStartsAtTheTop)
{
    LaidOutReport shown({ String("/Volumes/Disk/a.jpg") }, {});
    ASSERT_NE(shown.scroll(), nullptr);
    shown.scroll()->calibrate();
    Rectangle list = shown.report->listView->frame();
    EXPECT_LE(list.top, 1);
}

// A reason longer than the row wraps under the name in a row tall enough for all of it, and the
// rows are no wider than what the list shows, so nothing is cut at the right edge.
TEST(FileListMessageControllerLayout, LongReasonsWrapInsideTheVisibleWidth)
{
    // Twelve folders of 26 characters make a path of 318 in all, so this row wraps because of its
    // path, although its reason is short.
    String deepPath("/");
    for (int level = 0; level < 12; ++level)
        deepPath += "a rather long folder name/";
    deepPath += "b.jpg";
    LaidOutReport shown({ String("/c/a.jpg"), deepPath, String("/c/d.png") },
        { longReason(), String("short"), String() });
    FileReportCell* cell = shown.cell();
    ASSERT_NE(cell, nullptr);
    EXPECT_GT(cell->lineCount(0), 2);
    EXPECT_GT(cell->lineCount(1), 2);
    EXPECT_EQ(cell->lineCount(2), 2);
    int lineHeight = int(cell->font->height());
    // The list has one height for all its rows, so the row with the most lines decides it.
    int needed = std::max(cell->lineCount(0), cell->lineCount(1)) * lineHeight;
    EXPECT_GE(shown.report->listView->rowHeight(), needed + int(Cell::topInset + Cell::bottomInset));
    EXPECT_LE(float(shown.report->listView->columnWidth(0)), shown.scroll()->widthWithoutScroller());
    // What the list and the end-to-end scenarios read stays the row's whole text.
    Object* row = shown.report->object(nullptr, 1);
    EXPECT_EQ(row->asString(), FileListMessageController::rowText(deepPath, String("short")));
    row->release();
}
