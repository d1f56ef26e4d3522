/*
 * Checks a tab view's contents, buttons, strip lines and current tab as tabs are added, removed,
 * clicked, resized, restyled, stored, cloned and edited in layout mode. The fixture makes retained
 * tab views that report to one log and releases them after each test. Helpers read the state back
 * as plain lists of indexes, frames and tags, so a test can compare shown contents, pressed
 * buttons and reported changes side by side. Small marker views put into the contents tell which
 * tab is which once indexes have shifted. Sub-view lists are read under the struct lock, and a
 * content view obtained from contentView is released after use.
 */
#include "ShapeDrawRecorder.h"
#include "TabViewFixture.h"
#include "TextFieldFixture.h"
#include "core/Data.h"
#include "core/RWLockGuards.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/LineView.h"
#include "ui/RootView.h"
#include "ui/SpecialBehaviorChangeHandler.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

// Follows the order of buttons(), which is the tab order and not the stacking order of the
// sub-views.
std::vector<Rectangle> buttonFrames(TabView* tabs)
{
    std::vector<Rectangle> frames;
    for (Button* button : tabs->buttons())
        frames.push_back(button->frame());
    return frames;
}

std::vector<int> buttonTags(TabView* tabs)
{
    std::vector<int> tags;
    for (Button* button : tabs->buttons())
        tags.push_back(button->tag());
    return tags;
}

// The own lines and any other line views among the direct sub-views.
int lineViewCount(TabView* tabs)
{
    // The list of sub-views may be walked only while this lock is held. Only direct children
    // count, so the lines of a tab view nested in a content are left out.
    ReadLockHold hold(View::structLock());
    int count = 0;
    for (View* sub : tabs->subViews())
        count += dynamic_cast<LineView*>(sub) != nullptr;
    return count;
}

// A marker view put into a content, to tell the contents apart after reading or copying.
void mark(TabView* tabs, int index, const char* name)
{
    View* content = tabs->contentView(index);
    auto* marker = new View;
    marker->setStringID(name);
    // The marker is not retained here; from now on it belongs to the content.
    marker->link(content);
    content->release();
}

// Gives the name of the content's first sub-view, or an empty string when the content has none, so
// a lost marker shows up as a failed comparison.
String markerOf(TabView* tabs, int index)
{
    View* content = tabs->contentView(index);
    String name;
    {
        // The lock covers just the reading of the list; the block ends it before the content is
        // released.
        ReadLockHold hold(View::structLock());
        if (!content->subViews().empty())
            name = content->subViews().front()->stringID();
    }
    content->release();
    return name;
}

class TabViewTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the log still exists while the tab views
    // that point to it are let go.
    void TearDown() override
    {
        for (TabView* tabs : made)
            tabs->release();
    }

    // Every tab view made here reports to the same log, and making the first tab already reports a
    // change. Tests that count changes clear the log first.
    TabView* tabView(float width, float height, int n)
    {
        made.push_back(newTabView(width, height, n, &log));
        return made.back();
    }

    TabChangeLog log;
    std::vector<TabView*> made;
};

TEST_F(TabViewTest, NewTabsGetContentsAndPillButtonsAndTheFirstBecomesCurrent)
{
    TabView* tabs = tabView(400, 300, 3);
    EXPECT_EQ(tabs->numberOfTabs(), 3);
    EXPECT_EQ(tabs->currentTabIndex(), 0);
    // Three tabs are added in one call, but the current tab changes once, from none to the first.
    EXPECT_EQ(log.currents, (std::vector<int> { 0 }));
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 0 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 0 }));

    std::vector<Button*> buttons = tabs->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Button* button = buttons[size_t(i)];
        EXPECT_EQ(button->style, i == 0 ? ButtonStylePillContinued : ButtonStylePill);
        EXPECT_TRUE(button->toggle);
        EXPECT_EQ(button->tag(), i);
        EXPECT_EQ(button->stringID(), TabView::buttonID(i));
        EXPECT_EQ(button->mutualExclusionGroup(), tabs->mutualExclusionGroupName());
        View* content = tabs->contentView(i);
        // The strip takes the top 23 pixels, and the contents get the rest.
        EXPECT_EQ(content->frame(), (Rectangle { 0, 23, 400, 300 }));
        EXPECT_EQ(content->frameFlags(), 24);
        EXPECT_EQ(content->stringID(), TabView::contentID(i));
        EXPECT_TRUE(content->viewFlags() & ViewFlagFixedInLayout);
        content->release();
    }

    // Each tab view has a group of its own, numbered as it was made.
    TabView* next = tabView(400, 300, 1);
    // Without separate groups, pressing a button in one tab view could let go a button in another.
    EXPECT_EQ(next->groupNumber(), tabs->groupNumber() + 1);
    EXPECT_NE(next->mutualExclusionGroupName(), tabs->mutualExclusionGroupName());
}

TEST_F(TabViewTest, FewerTabsDropTheLastOnesAndMoveTheCurrentTabBack)
{
    TabView* tabs = tabView(400, 300, 3);
    // The second argument also presses the tab's button; the third forces the change even if the
    // tab is already current.
    tabs->setCurrentTab(2, true, false);
    tabs->setNTabs(1);
    EXPECT_EQ(tabs->numberOfTabs(), 1);
    EXPECT_EQ(tabs->buttons().size(), 1u);
    EXPECT_EQ(tabs->currentTabIndex(), 0);
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 0 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 0 }));

    // Unlike removeTab, which keeps one tab, setNTabs may go down to none. The current index is
    // then -1 and contentView returns null, so there is nothing to release.
    tabs->setNTabs(0);
    EXPECT_EQ(tabs->numberOfTabs(), 0);
    EXPECT_TRUE(tabs->buttons().empty());
    EXPECT_EQ(tabs->currentTabIndex(), -1);
    EXPECT_EQ(tabs->contentView(0), nullptr);
    EXPECT_FALSE(tabs->line(0)->isVisible());

    tabs->setNTabs(2);
    // Coming from no tabs, the first new one becomes current just as in a new view.
    EXPECT_EQ(tabs->currentTabIndex(), 0);
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 0 }));
}

TEST_F(TabViewTest, ClicksAndCallsChooseTheShownTab)
{
    TabView* tabs = tabView(400, 300, 3);
    // Drops the report made when the tabs were created.
    log.currents.clear();

    clickTab(tabs, 1);
    EXPECT_EQ(tabs->currentTabIndex(), 1);
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 1 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 1 }));
    EXPECT_EQ(log.currents, (std::vector<int> { 1 }));

    // The current tab again: nothing, unless forced.
    clickTab(tabs, 1);
    tabs->setCurrentTab(1, true, false);
    EXPECT_EQ(log.currents.size(), 1u);
    tabs->setCurrentTab(1, true, true);
    EXPECT_EQ(log.currents, (std::vector<int> { 1, 1 }));

    // Outside the tabs means the last one; pressing its button follows.
    tabs->setCurrentTab(7, true, false);
    EXPECT_EQ(tabs->currentTabIndex(), 2);
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 2 }));
    // A negative index also means the last tab, which is already current. Had it been taken as the
    // first, the index would now be 0.
    tabs->setCurrentTab(-3, false, false);
    EXPECT_EQ(tabs->currentTabIndex(), 2);

    // Without pressing, the old button stays down until a click.
    tabs->setCurrentTab(0, false, false);
    // The content and the button go separate ways here: tab 0 is shown while button 2 is still
    // down.
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 0 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 2 }));

    // The current tab's button lies on top, the lines in front of everything.
    tabs->setCurrentTab(1, true, false);
    // The lock is held to the end of the test, because the list is examined down to the last line.
    ReadLockHold hold(View::structLock());
    auto order = tabs->subViews();
    auto last = std::prev(order.end());
    EXPECT_EQ(*last, tabs->line(1));
    EXPECT_EQ(*std::prev(last), tabs->line(0));
    EXPECT_EQ(*std::prev(last, 2), tabs->buttons()[1]);
    EXPECT_EQ(*std::prev(last, 3), tabs->buttons()[0]);
}

TEST_F(TabViewTest, RemovingATabKeepsTheCurrentOneShownAndRenumbersTheButtons)
{
    TabView* tabs = tabView(400, 300, 4);
    for (int i = 0; i < 4; ++i)
        mark(tabs, i, ("tab" + std::to_string(i)).c_str());

    // Before the current tab: the same tab stays current and shown.
    tabs->setCurrentTab(2, true, false);
    // The current tab 2 moves to index 1 but must stay the same tab, which the marker proves where
    // the index alone could not.
    tabs->removeTab(0);
    EXPECT_EQ(tabs->numberOfTabs(), 3);
    EXPECT_EQ(tabs->currentTabIndex(), 1);
    EXPECT_EQ(markerOf(tabs, 1), String("tab2"));
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 1 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 1 }));
    EXPECT_EQ(buttonTags(tabs), (std::vector<int> { 0, 1, 2 }));
    // The new first button keeps its look and its id.
    EXPECT_EQ(tabs->buttons()[0]->style, ButtonStylePill);
    // Ids are not renumbered but tags are. After a removal a button has to be matched to its tab
    // by tag, since the id still carries the old number.
    EXPECT_EQ(tabs->buttons()[0]->stringID(), TabView::buttonID(1));
    // The third button now belongs to the tab marked tab3. A click that went by the old number
    // would ask for index 3, which no longer exists.
    clickTab(tabs, 2);
    EXPECT_EQ(markerOf(tabs, tabs->currentTabIndex()), String("tab3"));
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 2 }));

    // The current tab itself: the one taking its place is shown, the last when it was last.
    tabs->removeTab(2);
    // The removed tab was current and last, so the index falls back from 2 to 1.
    EXPECT_EQ(tabs->currentTabIndex(), 1);
    EXPECT_EQ(markerOf(tabs, 1), String("tab2"));
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 1 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 1 }));

    // At least one tab stays; indexes outside the tabs change nothing.
    for (int index : { -1, 2, 9 })
        tabs->removeTab(index);
    EXPECT_EQ(tabs->numberOfTabs(), 2);
    // The first call removes tab1 and leaves tab2 alone; the second finds one tab and must do
    // nothing.
    tabs->removeTab(0);
    tabs->removeTab(0);
    EXPECT_EQ(tabs->numberOfTabs(), 1);
    EXPECT_EQ(markerOf(tabs, 0), String("tab2"));
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 0 }));
}

TEST_F(TabViewTest, TheStripSharesItsWidthBetweenOverlappingTabs)
{
    struct Case {
        float width;
        float height;
        int tabs;
        int tabWidth;
        bool shown;
    };
    // The share is (width - 20) / tabs + 20, rounded down and kept between 60 and 140. For 250
    // pixels and three tabs, 230 / 3 is 76, plus 20 gives 96.
    const Case cases[] = {
        // (380 / 3) + 20 = 146, capped.
        { 400, 300, 3, 140, true },
        // 180 / 6 + 20 = 50, raised.
        { 200, 300, 6, 60, true },
        { 250, 300, 3, 96, true },
        // Too narrow or too low for a strip.
        { 44, 300, 1, 60, false },
        { 45, 300, 1, 60, true },
        { 400, 29, 2, 140, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.tabs << " tabs");
        TabView* tabs = tabView(c.width, c.height, c.tabs);
        std::vector<Rectangle> frames = buttonFrames(tabs);
        // Buttons exist and have their frames even when the strip is hidden, so the frames are
        // checked in every case.
        ASSERT_EQ(frames.size(), size_t(c.tabs));
        for (int i = 0; i < c.tabs; ++i) {
            // Each tab starts 20 pixels before the one to its left ends.
            float left = float(i * (c.tabWidth - 20));
            EXPECT_EQ(frames[size_t(i)], (Rectangle { left, 2, left + c.tabWidth, 23 }));
            EXPECT_EQ(tabs->buttons()[size_t(i)]->isVisible(), c.shown);
        }
        EXPECT_EQ(tabs->line(0)->isVisible(), c.shown);
        EXPECT_EQ(tabs->line(1)->isVisible(), c.shown);
        EXPECT_EQ(tabs->line(0)->frame(), (Rectangle { 0, 13, 0, 24 }));
        EXPECT_EQ(tabs->line(1)->frame(), (Rectangle { float(c.tabWidth), 13, c.width, 24 }));
    }

    // Resizing lays the strip out again, and the lines follow the current tab.
    TabView* tabs = tabView(200, 300, 3);
    tabs->setCurrentTab(1, true, false);
    tabs->setFrame({ 0, 0, 400, 300 });
    // At 400 pixels the tabs are 140 wide and step by 120, so the current tab covers 120 to 260
    // and the lines fill both sides of it.
    EXPECT_EQ(buttonFrames(tabs)[1], (Rectangle { 120, 2, 260, 23 }));
    EXPECT_EQ(tabs->line(0)->frame(), (Rectangle { 0, 13, 120, 24 }));
    EXPECT_EQ(tabs->line(1)->frame(), (Rectangle { 260, 13, 400, 24 }));
}

TEST_F(TabViewTest, WithoutAStripTheContentsFillTheViewAndButtonsComeWithTheStrip)
{
    TabView* tabs = tabView(400, 300, 2);
    tabs->setStyle(TabViewNoStrip);
    for (Button* button : tabs->buttons())
        EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(tabs->line(0)->isVisible());
    View* content = tabs->contentView(1);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 400, 300 }));
    content->release();

    // Tabs added and removed meanwhile; the strip comes back with one button per tab and the
    // current tab's down.
    tabs->setNTabs(4);
    // Without a strip only contents are made; the two buttons from before stay and no new ones
    // appear.
    EXPECT_EQ(tabs->buttons().size(), 2u);
    tabs->setCurrentTab(3, true, false);
    // There are now fewer tabs than buttons. Bringing the strip back has to drop the surplus
    // button.
    tabs->setNTabs(1);
    tabs->setStyle(TabViewStrip);
    EXPECT_EQ(tabs->buttons().size(), 1u);
    tabs->setStyle(TabViewNoStrip);
    // The opposite case: three tabs and one button, so two buttons are made when the strip
    // returns, and the one for the current tab 2 must come up pressed.
    tabs->setNTabs(3);
    tabs->setCurrentTab(2, true, false);
    tabs->setStyle(TabViewStrip);
    EXPECT_EQ(tabs->buttons().size(), 3u);
    EXPECT_EQ(buttonTags(tabs), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(downButtons(tabs), (std::vector<int> { 2 }));
    for (Button* button : tabs->buttons())
        EXPECT_TRUE(button->isVisible());
    // Each call to contentView hands out a new reference, so this one needs its own release
    // although the variable is reused.
    content = tabs->contentView(2);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 23, 400, 300 }));
    content->release();

    // A tab view built without a strip makes its contents from the top.
    auto* plain = new TabView;
    // Made outside the fixture, so it reports to no log and is released by the test itself.
    plain->retain();
    plain->setStyle(TabViewNoStrip);
    plain->setFrame({ 0, 0, 100, 80 });
    plain->setNTabs(2);
    EXPECT_TRUE(plain->buttons().empty());
    content = plain->contentView(0);
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 80 }));
    content->release();
    plain->release();
}

TEST_F(TabViewTest, CaptionsTooltipsAndFontsReachTheButtons)
{
    TabView* tabs = tabView(400, 300, 2);
    tabs->setCaption(1, "Général", orvel_French);
    tabs->setCaption(0, "Files", orvel_LanguageAny);
    // There is no tab 5. The call must be ignored and leave the two real captions alone.
    tabs->setCaption(5, "None", orvel_LanguageAny);
    tabs->setTooltipForTab(1, "Second");
    std::vector<Button*> buttons = tabs->buttons();
    EXPECT_EQ(buttons[1]->caption(orvel_French), String("Général"));
    // A caption given for one language turns the button's caption into a localized one.
    EXPECT_TRUE(buttons[1]->localizedCaption());
    EXPECT_EQ(buttons[0]->caption(), String("Files"));
    EXPECT_EQ(buttons[1]->tooltip(0), String("Second"));
    EXPECT_FALSE(buttons[1]->tooltipLocalized());

    Font* font = GetDefaultFont(DefaultFontLarge);
    tabs->setFont(font);
    // The third button is made after the font was set, so the tab view has to remember the font
    // and give it to later buttons as well.
    tabs->setNTabs(3);
    for (Button* button : tabs->buttons())
        EXPECT_EQ(button->font, font);
}

// Written and read back, in both forms, alone and inside another view.
TEST_F(TabViewTest, ARoundTripKeepsTheTabsTheirContentsAndExactlyTwoLines)
{
    TabView* tabs = tabView(400, 300, 3);
    tabs->setStyle(TabViewStripOnPanel);
    tabs->setFont(GetDefaultFont(DefaultFontLarge));
    tabs->setCaption(2, "Third", orvel_LanguageAny);
    // Different from the usual limit of 140, so a copy that falls back to the default is noticed.
    tabs->maxTabWidth = 100;
    for (int i = 0; i < 3; ++i)
        mark(tabs, i, ("tab" + std::to_string(i)).c_str());
    tabs->setCurrentTab(1, true, false);

    auto* box = new BoxView;
    box->retain();
    box->setFrame({ 0, 0, 500, 400 });
    // The fixture keeps its own reference, so the tab view now has two holders.
    tabs->link(box);

    for (StreamMode mode : { StreamModeXML, StreamModeBinary }) {
        for (bool nested : { false, true }) {
            SCOPED_TRACE(testing::Message() << (mode == StreamModeXML ? "XML" : "binary")
                                            << (nested ? ", nested" : ", alone"));
            TabView* copy = nullptr;
            View* holder = nullptr;
            if (nested) {
                holder = roundTrip<BoxView>(box, mode);
                ASSERT_NE(holder, nullptr);
                holder->retain();
                // Holds the lock while the nested copy is looked up. It ends with this branch,
                // before lineViewCount and markerOf take the lock themselves.
                ReadLockHold hold(View::structLock());
                // The nested copy is not retained; it lives as long as its holder. That is why the
                // end of the loop releases the holder if there is one and the copy otherwise.
                copy = holder->subViews().empty() ? nullptr : dynamic_cast<TabView*>(holder->subViews().front());
            } else {
                copy = roundTrip<TabView>(tabs, mode);
                ASSERT_NE(copy, nullptr);
                copy->retain();
            }
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->numberOfTabs(), 3);
            EXPECT_EQ(copy->currentTabIndex(), 1);
            EXPECT_EQ(copy->currentStyle(), TabViewStripOnPanel);
            EXPECT_EQ(copy->maxTabWidth, 100);
            // The lines are sub-views like any other, so a copy could end up with the stored pair
            // plus the pair a new tab view makes.
            EXPECT_EQ(lineViewCount(copy), 2);
            EXPECT_EQ(shownContents(copy), (std::vector<int> { 1 }));
            EXPECT_EQ(downButtons(copy), (std::vector<int> { 1 }));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(markerOf(copy, i), String(("tab" + std::to_string(i)).c_str()));
            std::vector<Button*> buttons = copy->buttons();
            ASSERT_EQ(buttons.size(), 3u);
            EXPECT_EQ(buttons[2]->caption(), String("Third"));
            EXPECT_EQ(buttons[0]->font, GetDefaultFont(DefaultFontLarge));
            // The share of 146 is held at the stored limit of 100, so tabs step by 80 and the
            // second covers 80 to 180.
            EXPECT_EQ(buttons[1]->frame(), (Rectangle { 80, 2, 180, 23 }));
            // A button left with another view's group name would act on that view's buttons.
            EXPECT_EQ(buttons[0]->mutualExclusionGroup(), copy->mutualExclusionGroupName());

            // The copy's buttons work its own tabs and leave the original's alone.
            clickTab(copy, 2);
            EXPECT_EQ(shownContents(copy), (std::vector<int> { 2 }));
            EXPECT_EQ(downButtons(tabs), (std::vector<int> { 1 }));
            EXPECT_EQ(tabs->currentTabIndex(), 1);
            (holder ? holder : copy)->release();
        }
    }
    // Takes the tab view out of the box before the box goes; the fixture's reference is released
    // in TearDown.
    tabs->unlink();
    box->release();
}

TEST_F(TabViewTest, FontsOtherThanTheBuiltInOnesAreNotStored)
{
    FixedWidthFont ownFont;
    TabView* tabs = tabView(400, 300, 2);
    tabs->setFont(&ownFont);
    // The custom font has no stored form, so the buttons of the view read back have no font at
    // all.
    TabView* read = roundTrip<TabView>(tabs, StreamModeBinary);
    ASSERT_NE(read, nullptr);
    read->retain();
    for (Button* button : read->buttons())
        EXPECT_EQ(button->font, nullptr);
    read->release();

    // Fields read over a tab view that has a font leave it, and its buttons', as they are.
    Data data;
    data.mode = StreamModeBinary;
    tabs->serializeView(data, 1);
    // Writing left the position at the end, so it goes back to the start for reading.
    data.setPosition(0, StreamFromStart);
    TabView* target = tabView(100, 100, 2);
    Font* kept = GetDefaultFont(DefaultFontSmall);
    // The stored data holds no font. Reading it over this view must not be taken as an order to
    // clear the font already set.
    target->setFont(kept);
    target->deserializeView(data, 1);
    EXPECT_FALSE(data.hasFailed());
    for (Button* button : target->buttons())
        EXPECT_EQ(button->font, kept);
}

TEST_F(TabViewTest, ATemplateTabViewWithoutStripReadsItsFourNumbers)
{
    std::string xml = viewTemplate("tabView",
        "<integer>0</integer>\n<integer>140</integer>\n<integer>0</integer>\n<integer>1</integer>\n");
    auto* tabs = readTemplate<TabView>(xml);
    ASSERT_NE(tabs, nullptr);
    tabs->retain();
    EXPECT_EQ(tabs->currentStyle(), TabViewNoStrip);
    EXPECT_EQ(tabs->maxTabWidth, 140);
    EXPECT_EQ(tabs->numberOfTabs(), 0);
    // With no tabs stored there can be no current one, so the index is -1.
    EXPECT_EQ(tabs->currentTabIndex(), -1);
    // The two lines are present even though the view starts without tabs and without a strip.
    EXPECT_EQ(lineViewCount(tabs), 2);
    tabs->setNTabs(2);
    View* content = tabs->contentView(1);
    // The template view is 100 by 20, and with no strip the content starts at the very top.
    EXPECT_EQ(content->frame(), (Rectangle { 0, 0, 100, 20 }));
    content->release();
    tabs->release();
}

TEST_F(TabViewTest, CopiesHaveTheirOwnPartsEvenWithATabViewInsideATab)
{
    TabView* tabs = tabView(400, 300, 2);
    mark(tabs, 0, "outer0");
    mark(tabs, 1, "outer1");
    tabs->setCurrentTab(1, true, false);
    // A tab view inside a tab carries the same reserved ids as the outer one.
    View* first = tabs->contentView(0);
    // Placed in tab 0, beside the marker and away from the current tab 1, with three tabs against
    // the outer two, so mixing up the two views changes a count or a marker.
    auto* inner = new TabView;
    inner->setFrame({ 0, 0, 300, 200 });
    inner->link(first);
    inner->setNTabs(3);
    first->release();

    auto* copy = static_cast<TabView*>(tabs->clone());
    copy->retain();
    EXPECT_EQ(copy->numberOfTabs(), 2);
    EXPECT_EQ(copy->currentTabIndex(), 1);
    EXPECT_EQ(markerOf(copy, 1), String("outer1"));
    // Just the outer view's own pair may be counted here; the inner pair is checked separately
    // below.
    EXPECT_EQ(lineViewCount(copy), 2);
    EXPECT_EQ(shownContents(copy), (std::vector<int> { 1 }));
    View* copiedFirst = copy->contentView(0);
    TabView* copiedInner = nullptr;
    {
        ReadLockHold hold(View::structLock());
        // The content also holds its marker, so the tab view is searched for by type and not taken
        // from the front.
        for (View* sub : copiedFirst->subViews()) {
            if (auto* found = dynamic_cast<TabView*>(sub))
                copiedInner = found;
        }
    }
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_EQ(copiedInner->numberOfTabs(), 3);
    EXPECT_EQ(lineViewCount(copiedInner), 2);
    EXPECT_EQ(copiedInner->buttons().size(), 3u);
    // Released only now, after the last use of copiedInner, which was not retained.
    copiedFirst->release();

    // The original's own tabs and lines stay whole after a round trip holding both.
    TabView* read = roundTrip<TabView>(tabs, StreamModeBinary);
    ASSERT_NE(read, nullptr);
    read->retain();
    EXPECT_EQ(read->numberOfTabs(), 2);
    EXPECT_EQ(lineViewCount(read), 2);
    EXPECT_EQ(markerOf(read, 0), String("outer0"));
    EXPECT_EQ(markerOf(read, 1), String("outer1"));
    read->release();
    copy->release();
}

// Accepts the keyboard focus, so it can stand in for an input field inside a tab.
class FocusableView : public View {
public:
    bool canBecomeFirstResponder() override { return true; }
};

TEST_F(TabViewTest, ThePanelStyleDrawsItsBackgroundEdgesAndFocusBand)
{
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 600, 400 });
    TabView* tabs = tabView(300, 200, 2);
    tabs->link(root);

    // Each pass gets a recorder of its own, so the call counts never mix.
    ShapeDrawRecorder plain;
    tabs->drawContent(&plain, { 0, 0, 300, 200 });
    // In the default style the view draws nothing itself; buttons and lines are separate
    // sub-views.
    EXPECT_TRUE(plain.calls.empty());

    tabs->setStyle(TabViewStripOnPanel);
    ShapeDrawRecorder unfocused;
    tabs->drawContent(&unfocused, { 0, 0, 300, 200 });
    std::vector<ShapeDrawRecorder::Call> boxes = unfocused.ofKind("fillBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].colors[0], UIMiddleColor);
    // The panel has a background, one line along the top edge and two gradient lines.
    ASSERT_EQ(unfocused.ofKind("line").size(), 1u);
    EXPECT_EQ(unfocused.ofKind("line")[0].box, (Rectangle { 0, 0, 300, 0 }));
    EXPECT_EQ(unfocused.ofKind("gradientLine").size(), 2u);

    // Focus on a view inside a tab brings the band over the strip.
    View* content = tabs->contentView(0);
    auto* field = new FocusableView;
    field->link(content);
    content->release();
    root->setFirstResponder(field);
    ShapeDrawRecorder focused;
    tabs->drawContent(&focused, { 0, 0, 300, 200 });
    boxes = focused.ofKind("fillBox");
    ASSERT_EQ(boxes.size(), 2u);
    // The band is the second box, drawn over the background. It is as high as the strip, 23
    // pixels, and uses the selection colour at a fifth of its strength.
    EXPECT_EQ(boxes[1].box, (Rectangle { 0, 0, 300, 23 }));
    EXPECT_FLOAT_EQ(boxes[1].colors[0].alpha, 0.2f);
    EXPECT_EQ(boxes[1].colors[0].red, UISelectColor.red);
    // The focus is cleared while the field still exists, and the tab view leaves the root before
    // the root is released.
    root->setFirstResponder(nullptr);
    tabs->unlink();
    root->release();
}

// Counts the reports of a changed selection and ignores those about frames.
class CountingChanges : public SpecialBehaviorChangeHandler {
public:
    void specialBehaviorSelectionChanged() override { ++selections; }
    void specialBehaviorFramesChanged() override { }
    int selections { 0 };
};

std::set<View*> editSelection()
{
    // The set is copied into the return value before the guard lets go, so callers compare without
    // the lock.
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    return View::specialBehaviorSelectedViews();
}

// Edits the set directly and tells no handler, so preparing a selection does not add to the count.
// Null leaves the selection empty.
void selectOnly(View* view)
{
    std::lock_guard guard(View::specialBehaviorSelectedViewsLock());
    View::specialBehaviorSelectedViews().clear();
    if (view)
        View::specialBehaviorSelectedViews().insert(view);
}

bool removeTabEnabled(View* view)
{
    MenuItem item;
    item.menuID = -122;
    // Starts as disabled, so a true result proves that the view switched the item on.
    item.enabled = false;
    view->spBehav_updateMenuItem(&item);
    return item.enabled;
}

TEST_F(TabViewTest, InLayoutEditingATabClickSelectsTheTabViewAndMinus122RemovesItsTab)
{
    CountingChanges changes;
    // The handler is shared by all views and points to a local object, so it is set back to null
    // before the test ends.
    View::specialBehaviorChangeHandler = &changes;
    auto* root = new RootView;
    root->retain();
    root->setFrame({ 0, 0, 600, 400 });
    auto* other = new View;
    other->setSpecialBehaviour(SpecialViewBehaviourEdited);
    other->link(root);
    auto* tabs = new TabView;
    // Set before the tabs are made, so that new contents take the inside-edited behaviour from the
    // tab view.
    tabs->setSpecialBehaviour(SpecialViewBehaviourEdited);
    tabs->setFrame({ 0, 0, 400, 300 });
    tabs->link(root);
    tabs->setNTabs(3);
    View* content = tabs->contentView(2);
    EXPECT_EQ(content->specialBehaviour(), SpecialViewBehaviourInsideEdited);
    content->release();

    // Pressing a tab's button, by the user or by the program, selects the tab view alone.
    EXPECT_EQ(editSelection(), (std::set<View*> { tabs }));
    // Making the tabs pressed the first button, which already selected the tab view and may have
    // been reported; counting starts afresh.
    changes.selections = 0;
    selectOnly(other);
    clickTab(tabs, 2);
    EXPECT_EQ(tabs->currentTabIndex(), 2);
    EXPECT_EQ(editSelection(), (std::set<View*> { tabs }));
    // Replacing the old selection with the tab view counts as one change, not as one removal and
    // one addition.
    EXPECT_EQ(changes.selections, 1);

    // The command is offered only while a tab view heads the selection.
    EXPECT_TRUE(removeTabEnabled(other));
    // The command goes to the other view but acts on the tab view that heads the selection. It
    // removes the current tab 2, so the index falls back to 1.
    other->spBehav_handleMenuMessage(-122);
    EXPECT_EQ(tabs->numberOfTabs(), 2);
    EXPECT_EQ(tabs->currentTabIndex(), 1);
    EXPECT_EQ(shownContents(tabs), (std::vector<int> { 1 }));
    selectOnly(other);
    EXPECT_FALSE(removeTabEnabled(other));
    // With a plain view selected the command must do nothing, even when it is sent although the
    // menu item is disabled.
    other->spBehav_handleMenuMessage(-122);
    EXPECT_EQ(tabs->numberOfTabs(), 2);
    selectOnly(nullptr);
    EXPECT_FALSE(removeTabEnabled(other));

    View::specialBehaviorChangeHandler = nullptr;
    // The tab view and the other view were never retained here, so they go with the root.
    root->release();
}

} // namespace
