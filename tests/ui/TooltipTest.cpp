/*
 * Checks where a root view puts its tooltip bubble, which text the bubble shows and when it goes
 * away. Views are linked into the root, the pointer is moved, and the step that shows a tooltip is
 * called by hand, so no test depends on a real delay. The tests then read the bubble's frame,
 * caption and visibility, and the state of the tooltip clock.
 */
#include "UILanguageScope.h"

#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/BoxView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A 400 x 300 window.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
    }

    void TearDown() override
    {
        // This flag is static and some tests turn it off, so without the reset the tests that run
        // later would show no bubbles.
        View::isTooltipsEnabled = true;
        root->release();
    }

    // A null tooltip leaves the view without text, and a null parent links it to the root. The
    // text is set for any language, so a test that needs a single language calls setTooltip
    // itself.
    View* makeView(Rectangle frame, const char* tooltip, View* parent = nullptr)
    {
        auto* view = new View;
        view->setFrame(frame);
        if (tooltip)
            view->setTooltip(tooltip, orvel_LanguageAny);
        view->link(parent ? parent : root);
        return view;
    }

    void pointAt(int x, int y)
    {
        // The move has to come first, since timeForTooltip shows nothing until the root knows
        // where the pointer is.
        root->processMouseMove(x, y);
        root->timeForTooltip();
    }

    // Null until a first tooltip has been shown, which is why bubbleShown tests the pointer before
    // asking for visibility.
    BoxView* bubble() const { return static_cast<BoxView*>(root->tooltipView()); }
    bool bubbleShown() const { return bubble() && bubble()->isVisible(); }

    // Measures with the small font and a wrap width of 200. The expected frames hold only while
    // the bubble measures its text in the same way.
    static Rectangle textRect(const char* text)
    {
        return GetDefaultFont(DefaultFontSmall)->stringRect(text, 200, TextWrap::AtWidth, nullptr);
    }

    RootView* root { nullptr };
};

TEST_F(TooltipTest, TheBubbleSitsBelowTheViewSizedByItsText)
{
    makeView({ 20, 20, 120, 40 }, "Rating");
    pointAt(50, 30);
    ASSERT_TRUE(bubbleShown());
    Rectangle text = textRect("Rating");
    // The place comes from the view, not from the pointer at 50, 30: left is 20 + 10 = 30 and top
    // is 40 + 3 = 43. The text size then grows by 15 in width and 11 in height.
    EXPECT_EQ(bubble()->frame(),
        (Rectangle { 30 + text.left, 43 + text.top, 30 + text.right + 15, 43 + text.bottom + 11 }));
    EXPECT_EQ(bubble()->caption(), String("Rating"));
    EXPECT_EQ(bubble()->style, BoxStyleBubble);
    EXPECT_FALSE(bubble()->localizedCaption());
    EXPECT_TRUE(root->tooltipClock().isRunning());
    EXPECT_EQ(root->subViews().back(), bubble());
}

TEST_F(TooltipTest, TheBubbleStaysInsideTheWindow)
{
    const char* text = "A tooltip long enough to be wrapped onto several lines of the bubble";
    Rectangle measured = textRect(text);
    int width = int(measured.right - measured.left) + 15;
    int height = int(measured.bottom - measured.top) + 11;
    struct Case {
        Rectangle view;
        int windowWidth;
        Rectangle expected;
    };
    // In the first case a bubble below the view would start at 293 and run past 300, so it ends at
    // 270 - 6 + 3 = 267 instead. In the second it would start at 360 and is pushed left until it
    // ends at 400. In the third the same push would give a negative left, which is held at 0.
    const Case cases[] = {
        // Near the bottom: above the view, 6 pixels between them.
        { { 20, 270, 120, 290 }, 400, { 30, float(270 - 6 - height + 3), float(30 + width), float(270 - 6 + 3) } },
        // Near the right edge: ends exactly at it.
        { { 350, 20, 390, 40 }, 400, { float(400 - width), 43, 400, float(43 + height) } },
        // Wider than the whole window: starts at its left edge and is cut at the right.
        { { 20, 20, 60, 40 }, 100, { 0, 43, float(width), float(43 + height) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.top);
        root->setFrame({ 0, 0, float(c.windowWidth), 300 });
        View* view = makeView(c.view, text);
        pointAt(int(c.view.left) + 5, int(c.view.top) + 5);
        EXPECT_EQ(bubble()->frame(), c.expected);
        view->unlink();
    }
}

TEST_F(TooltipTest, AViewNearTheTopOfAShortWindowKeepsItsBubbleAtTheTop)
{
    root->setFrame({ 0, 0, 400, 40 });
    makeView({ 20, 5, 120, 25 }, "Rating");
    pointAt(50, 10);
    // Neither side has room: below, the bubble would start at 28 in a window 40 high, and above,
    // its top would be 2 less its height. The negative top is held at 0.
    EXPECT_EQ(bubble()->frame().top, 0);
}

TEST_F(TooltipTest, ALocalisedTooltipShowsOnlyInItsLanguage)
{
    test::UILanguageScope languages;
    makeView({ 20, 20, 120, 40 }, "Everywhere");
    View* german = makeView({ 20, 100, 120, 120 }, nullptr);
    german->setTooltip("Bewertung", orvel_German);
    for (orvel_Language language : { orvel_English, orvel_German, orvel_Spanish }) {
        SCOPED_TRACE(int(language));
        languages.use(language);
        // Pointing here first makes the bubble visible in each round, so in English and Spanish
        // the move to the second view must really hide it.
        pointAt(50, 30);
        EXPECT_EQ(bubble()->caption(), String("Everywhere"));
        pointAt(50, 110);
        EXPECT_EQ(bubbleShown(), language == orvel_German);
        if (language == orvel_German) {
            EXPECT_EQ(bubble()->caption(), String("Bewertung"));
        }
    }
}

TEST_F(TooltipTest, ATransparentViewShowsTheTooltipBehindIt)
{
    View* parent = makeView({ 20, 20, 220, 120 }, "Parent");
    View* child = makeView({ 10, 10, 100, 50 }, "Child", parent);
    child->setTooltipTransparent(true);
    pointAt(50, 50);
    EXPECT_EQ(bubble()->caption(), String("Parent"));
}

TEST_F(TooltipTest, PointingAtAViewWithoutTextHidesTheBubbleButKeepsTheTooltipActive)
{
    makeView({ 20, 20, 120, 40 }, "Rating");
    makeView({ 20, 100, 120, 120 }, nullptr);
    pointAt(50, 30);
    ASSERT_TRUE(bubbleShown());
    pointAt(50, 110);
    EXPECT_FALSE(bubbleShown());
    EXPECT_TRUE(root->tooltipClock().isRunning());
    // This point lies in neither view, only in the root, which has no tooltip set.
    pointAt(390, 290);
    EXPECT_FALSE(bubbleShown());
}

TEST_F(TooltipTest, DisablingTooltipsShowsNothingNewAndLeavesTheBubbleToRemoveTooltip)
{
    makeView({ 20, 20, 120, 40 }, "Rating");
    makeView({ 20, 100, 120, 120 }, "Other");
    pointAt(50, 30);
    View::isTooltipsEnabled = false;
    // With the flag off this move neither replaces nor hides the bubble. It takes removeTooltip to
    // hide it and stop the clock.
    pointAt(50, 110);
    EXPECT_TRUE(bubbleShown());
    EXPECT_EQ(bubble()->caption(), String("Rating"));
    root->removeTooltip();
    EXPECT_FALSE(bubbleShown());
    EXPECT_TRUE(root->tooltipClock().isStopped());
}

TEST_F(TooltipTest, NothingShowsBeforeThePointerIsKnownOrWhenDisabledFromTheStart)
{
    // The view covers the origin, so a pointer position that merely defaulted to 0, 0 would bring
    // up its tooltip and fail the first check.
    makeView({ 0, 0, 120, 40 }, "Rating");
    root->timeForTooltip();
    EXPECT_EQ(bubble(), nullptr);
    View::isTooltipsEnabled = false;
    pointAt(50, 30);
    EXPECT_EQ(bubble(), nullptr);
    root->removeTooltip();
    EXPECT_TRUE(root->tooltipClock().isStopped());
}

} // namespace
