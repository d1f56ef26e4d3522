// Dialogs that fit: a message box grows to hold its wrapped text, and a dialog linked or shown
// in a view smaller than it lies inside that view.

#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/TitleBarView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

class PanelFitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        // The expected positions follow from this size: a centred box has its middle at (500,
        // 400).
        root->setFrame({ 0, 0, 1000, 800 });
    }
    void TearDown() override
    {
        root->deleteAllSubViews();
        root->release();
    }

    template<typename T> static std::vector<T*> inContent(FloatingView* panel)
    {
        std::vector<T*> found;
        // The lock keeps the list of subviews steady during the walk. Only direct children of the
        // content are looked at, and the pointers returned carry no reference of their own.
        ReadLockHold hold(View::structLock());
        for (View* sub : panel->contentView->subViews()) {
            if (auto* typed = dynamic_cast<T*>(sub))
                found.push_back(typed);
        }
        return found;
    }

    FloatingQuickMessageView* box(const char* text)
    {
        // The box is given the root and places itself there, so the fixture deletes it with the
        // root's other subviews.
        auto* made = new FloatingQuickMessageView(String("Title"), String(text), root);
        return made;
    }

    RootView* root { nullptr };
};

float heightOf(Rectangle r) { return r.bottom - r.top; }

TEST_F(PanelFitsTest, AOneLineMessageBoxKeepsItsSizeAndPlace)
{
    FloatingQuickMessageView* one = box("Short.");
    // 514 by 167 pixels around (500, 400): 500 - 257 = 243 and 400 - 83.5 = 316.5.
    EXPECT_EQ(one->frame(), (Rectangle { 243, 316.5f, 757, 483.5f }));
    std::vector<Button*> buttons = inContent<Button>(one);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->frame(), (Rectangle { 384, 87, 454, 107 }));
}

TEST_F(PanelFitsTest, ALongMessageWrapsAndTheBoxGrowsToHoldItAboveItsButton)
{
    std::string text = "The movie holiday.mov is linked as its original file, not converted for the web.";
    for (int i = 0; i < 4; ++i)
        text += "\nNot published, as a gallery shows only pictures and movies: sound" + std::to_string(i) + ".wav.";
    FloatingQuickMessageView* tall = box(text.c_str());
    std::vector<Caption*> captions = inContent<Caption>(tall);
    ASSERT_EQ(captions.size(), 1u);
    Rectangle caption = captions[0]->frame();
    Rectangle needed = captions[0]->shownTextBounds();
    // Every line shows, inside the content's width.
    EXPECT_GE(heightOf(caption), heightOf(needed));
    // The newlines alone make five lines, so the text must need more than 60 pixels.
    EXPECT_GT(heightOf(needed), 5 * 12);
    EXPECT_LE(caption.right, tall->contentView->frame().right - tall->contentView->frame().left);
    std::vector<Button*> buttons = inContent<Button>(tall);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_GE(buttons[0]->frame().top, caption.bottom);
    EXPECT_LE(buttons[0]->frame().bottom, heightOf(tall->contentView->frame()));
    // Still centred in the window.
    Rectangle frame = tall->frame();
    EXPECT_FLOAT_EQ(frame.top + heightOf(frame) / 2, 400);
    // 167 is the height of the one-line box above.
    EXPECT_GT(heightOf(frame), 167);
}

TEST_F(PanelFitsTest, ADialogLinkedOrShownInASmallerViewLiesInsideIt)
{
    // The dialog is moved and not resized: 400 by 200 at (300, 250) in a view of 600 by 400 sticks
    // out by 100 and 50, so it goes to (200, 200). When it cannot fit, the top-left corner wins
    // over the far edges.
    struct Case {
        const char* what;
        Rectangle parent;
        Rectangle proposed;
        Rectangle kept;
    };
    // Frames of the view the dialog goes into, in the root view, and of the dialog in it.
    const Case cases[] = {
        { "inside already", { 0, 0, 600, 400 }, { 100, 100, 500, 300 }, { 100, 100, 500, 300 } },
        { "past the right and bottom edges", { 0, 0, 600, 400 }, { 300, 250, 700, 450 }, { 200, 200, 600, 400 } },
        { "past the left and top edges", { 0, 0, 600, 400 }, { -50, -20, 350, 180 }, { 0, 0, 400, 200 } },
        { "larger than the view: its top-left corner stays", { 0, 0, 300, 150 }, { -50, -20, 350, 180 }, { 0, 0, 400, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* grid = new View;
        grid->setFrame(c.parent);
        grid->link(root);
        auto* dialog = new FloatingMessageView(false, 20, 36);
        dialog->setFrame(c.proposed);
        dialog->link(grid);
        EXPECT_EQ(dialog->frame(), c.kept);

        // Placed while hidden, then shown after the view shrank.
        dialog->setVisible(false);
        grid->setFrame({ c.parent.left, c.parent.top, c.parent.left + 450, c.parent.top + 250 });
        // Setting the frame of a hidden dialog may leave it outside the view; what counts is where
        // it lies once it is shown.
        dialog->setFrame(c.proposed);
        dialog->setVisible(true);
        Rectangle shown = dialog->frame();
        EXPECT_TRUE(shown.left >= 0 && shown.top >= 0) << shown.left << ", " << shown.top;
        // Only a dialog no larger than 450 by 250 can keep its far edges inside; for a larger one
        // just the corner is checked.
        if (c.proposed.right - c.proposed.left <= 450 && c.proposed.bottom - c.proposed.top <= 250)
            EXPECT_TRUE(shown.right <= 450 && shown.bottom <= 250) << shown.right << ", " << shown.bottom;
        // The root is shared by the cases, so the view and its dialog leave before the next one
        // starts.
        grid->deleteAllSubViews();
        grid->unlink();
    }
}

TEST_F(PanelFitsTest, InTheRootViewADialogStaysBelowTheTitleBar)
{
    auto* dialog = new FloatingMessageView(false, 20, 36);
    dialog->setFrame({ 900, -40, 1300, 160 });
    dialog->link(root);
    // The dialog passes the right edge by 300 and moves from 900 to 600. Its top stops at the
    // title bar's height instead of 0, and it keeps its 200 pixels of height.
    EXPECT_EQ(dialog->frame(), (Rectangle { 600, float(TitleBarView::defaultHeight()), 1000, 200.0f + TitleBarView::defaultHeight() }));
}

} // namespace
