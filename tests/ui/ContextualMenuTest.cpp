/*
 * Opens contextual menus with simulated right presses and checks where the menu appears, which
 * items it enables and what a release chooses. A press makes the view's menu a sub-view of the
 * root, tells the view that it is about to open, and lets it update the items; a release over an
 * enabled row sends that item's identifier back to the view. The views here record those calls,
 * and the fixture finds a menu again by its owner.
 */
#include "ui/MouseEvents.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/PullDownMenu.h"
#include "ui/PullDownView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Makes an item whose title is not tied to a language, leaving the enabled state to the view that
// opens the menu.
MenuItem item(int identifier, const char* title)
{
    return MenuItem(identifier, title, false, 0, 0, orvel_LanguageAny);
}

// Takes the event type, the point in the window and the same point in the view. For a view at
// (100, 50), the window's (150, 100) is the view's (50, 50).
constexpr auto mouse = &test::mouseEvent;

// Uses the contextual menu without choosing which items it handles.
class PlainMenuView : public View {
public:
    void handleContextualMenuMessage(int id) override { chosen.push_back(id); }
    std::vector<int> chosen;
};

// Handles the commands in `handled`, and records the order of the menu's calls.
class HandlingView : public PlainMenuView {
public:
    // Logged beside the updates, so the tests can see that the view hears of the opening before it
    // is asked about items.
    void notifyContextualMenuWillBegin(const Event&) override { calls.push_back("begin"); }
    void updateContextualMenuItem(MenuItem* item) override
    {
        calls.push_back("update " + std::to_string(item->menuID));
        // Sets the state both ways, so an item enabled at one opening is disabled at the next if
        // it has left the handled list.
        item->enabled = std::find(handled.begin(), handled.end(), item->menuID) != handled.end();
    }
    std::vector<int> handled;
    std::vector<std::string> calls;
};

// A 400 x 300 window with a view at (100, 50)-(300, 250).
class ContextualMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
        // Worked out from the font the menu uses, so the row positions below hold whatever the
        // font's height is.
        rowHeight = GetDefaultFont(DefaultFontLarge)->height() + PullDownMenu::rowSpacing;
    }

    void TearDown() override { root->release(); }

    // The root holds the view once it is linked; the pointer returned is borrowed and needs no
    // release.
    template<typename T>
    T* makeView()
    {
        auto* view = new T;
        view->setFrame({ 100, 50, 300, 250 });
        view->link(root);
        return view;
    }

    // The root's sub-view that is the menu of owner, or null.
    PullDownMenu* menuOf(View* owner)
    {
        // The sub-views are read under the structure lock, which is given back on return.
        ReadLockHold hold(View::structLock());
        for (View* sub : root->subViews()) {
            auto* menu = dynamic_cast<PullDownMenu*>(sub);
            if (menu && menu->contextualOwner == owner)
                return menu;
        }
        return nullptr;
    }

    // A right press at (150, 100), then a release after dragging to row `row` of the list.
    void pressAndReleaseOnRow(View* view, int row)
    {
        view->rightMouseDown(mouse(RightMouseDown, 150, 100, 50, 50));
        PullDownMenu* menu = menuOf(view);
        // A failed assertion leaves this helper but not the test that called it, so the caller's
        // own checks still run.
        ASSERT_NE(menu, nullptr);
        // The list's place is known only once the menu is open, so the release point is computed
        // between press and release.
        Rectangle list = menu->pullDownView()->absRect();
        double x = list.left + 10;
        // The vertical middle of the row: the list's top, its margin, the rows above and half a
        // row.
        double y = list.top + PullDownMenu::listMargin + rowHeight * row + rowHeight / 2.0;
        // The view's corner is at (100, 50), so subtracting it turns the window point into the
        // view's own.
        view->rightMouseUp(mouse(RightMouseUp, x, y, x - 100, y - 50));
    }

    RootView* root { nullptr };
    int rowHeight { 0 };
};

TEST_F(ContextualMenuTest, AViewWithoutItemsIgnoresRightClicks)
{
    auto* view = makeView<PlainMenuView>();
    // Comparing the number of sub-views shows that no menu was added, not even a hidden one.
    size_t before = root->subViews().size();
    view->rightMouseDown(mouse(RightMouseDown, 150, 100, 50, 50));
    view->rightMouseUp(mouse(RightMouseUp, 180, 140, 80, 90));
    EXPECT_EQ(root->subViews().size(), before);
    EXPECT_TRUE(view->chosen.empty());
}

TEST_F(ContextualMenuTest, TheMenuIsAHiddenOnePixelAnchorAtThePointerInFrontOfTheWindow)
{
    auto* view = makeView<HandlingView>();
    view->setContextualMenuItems({ item(10, "Open"), item(20, "Rename") }, PullDownMenuSkinFullScreen);
    // The skin of an existing menu stays.
    view->setContextualMenuItems({ item(10, "Open"), item(20, "Rename") }, PullDownMenuSkinNormal);
    // Linked after the view and so in front of it. The menu has to pass this sibling too, not just
    // its owner.
    auto* sibling = new View;
    sibling->link(root);

    view->rightMouseDown(mouse(RightMouseDown, 150, 100, 50, 50));
    PullDownMenu* menu = menuOf(view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->frame(), (Rectangle { 150, 100, 151, 101 }));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(menu->isDown());
    EXPECT_EQ(menu->menuKind, PullDownMenuKindContextual);
    EXPECT_EQ(menu->skin, PullDownMenuSkinFullScreen);
    EXPECT_EQ(menu->font, GetDefaultFont(DefaultFontLarge));
    // The anchor is one pixel high from y 100, so the list hangs directly below it.
    EXPECT_EQ(menu->pullDownView()->absRect().top, 101);
    {
        ReadLockHold hold(View::structLock());
        // The menu, then its list in front of it.
        auto last = root->subViews().rbegin();
        EXPECT_EQ(*last, menu->pullDownView());
        EXPECT_EQ(*++last, menu);
    }
    // One begin, then one update per item in the order the items were given.
    EXPECT_EQ(view->calls, (std::vector<std::string> { "begin", "update 10", "update 20" }));
}

TEST_F(ContextualMenuTest, ItemsAreDisabledUnlessTheViewHandlesThem)
{
    auto* plain = makeView<PlainMenuView>();
    plain->setContextualMenuItems({ item(10, "Open"), item(20, "Rename") }, PullDownMenuSkinNormal);
    // This view does not answer for its items, so they end up disabled. Releasing on row 0 then
    // chooses nothing, but still closes the menu.
    pressAndReleaseOnRow(plain, 0);
    PullDownMenu* menu = menuOf(plain);
    for (const MenuItem& shown : menu->items())
        EXPECT_FALSE(shown.enabled);
    EXPECT_TRUE(plain->chosen.empty());
    EXPECT_FALSE(menu->isDown());
}

TEST_F(ContextualMenuTest, ReleasingOverAnItemAfterADragChoosesIt)
{
    auto* view = makeView<HandlingView>();
    view->handled = { 20 };
    view->setContextualMenuItems({ item(10, "Open"), item(20, "Rename"), item(30, "Delete") }, PullDownMenuSkinNormal);

    // Row 0 is identifier 10, which the view does not handle, so the release is ignored; row 1,
    // identifier 20, is then chosen.
    pressAndReleaseOnRow(view, 0);
    EXPECT_TRUE(view->chosen.empty());
    pressAndReleaseOnRow(view, 1);
    EXPECT_EQ(view->chosen, (std::vector<int> { 20 }));
    EXPECT_FALSE(menuOf(view)->isDown());

    // Opening again re-validates: the handled set changed in between.
    view->handled = { 30 };
    pressAndReleaseOnRow(view, 1);
    pressAndReleaseOnRow(view, 2);
    EXPECT_EQ(view->chosen, (std::vector<int> { 20, 30 }));
}

TEST_F(ContextualMenuTest, AViewOutsideAWindowOpensNothing)
{
    PlainMenuView* view = new PlainMenuView;
    // No parent holds this view, so the test keeps it alive itself and releases it at the end.
    view->retain();
    view->setContextualMenuItems({ item(10, "Open") }, PullDownMenuSkinNormal);
    view->rightMouseDown(mouse(RightMouseDown, 150, 100, 50, 50));
    view->rightMouseUp(mouse(RightMouseUp, 180, 140, 80, 90));
    EXPECT_TRUE(view->chosen.empty());
    view->release();
}

} // namespace
