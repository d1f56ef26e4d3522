#include "TabViewFixture.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/PopupButton.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int splitVerticallyTag = -1;
constexpr int splitHorizontallyTag = -2;
constexpr int addTabTag = -3;
constexpr int removeTabTag = -4;

// The control reports of the edit controls, as the tag and value of the reporting control;
// the menu messages that pop-ups send as well are left out.
class EditReports : public MessageHandler {
public:
    void handle(Message* message) override
    {
        if (message->id() != ControlMessage::controlActionID)
            return;
        auto* report = static_cast<ControlMessage*>(message);
        tags.push_back(report->control->tag());
        values.push_back(report->control->doubleValue(0));
    }
    void clear()
    {
        tags.clear();
        values.clear();
    }
    std::vector<int> tags;
    std::vector<double> values;
};

// The pop-up inside a tab button; null when it has none.
PopupButton* popupOf(Button* button)
{
    ReadLockHold hold(View::structLock());
    if (button->subViews().empty())
        return nullptr;
    return dynamic_cast<PopupButton*>(button->subViews().front());
}

class TabViewWorkspaceEditModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabs = newTabView(300, 200, 2);
        items = { MenuItem(0, "Grid", false, 0, 0, orvel_LanguageAny), MenuItem(1, "Info", false, 0, 0,
                                                                            orvel_LanguageAny),
            MenuItem(2, "Player", false, 0, 0, orvel_LanguageAny) };
    }
    void TearDown() override { tabs->release(); }

    void enter(std::vector<double>* values)
    {
        tabs->setWorkspaceEditMode(true, items, &reports, values, splitVerticallyTag, splitHorizontallyTag, addTabTag,
            removeTabTag);
    }
    void leave()
    {
        tabs->setWorkspaceEditMode(false, items, &reports, nullptr, splitVerticallyTag, splitHorizontallyTag,
            addTabTag, removeTabTag);
    }
    void refreshMode(std::vector<double>* values) { tabs->refreshWorkspaceEditMode(items, &reports, values, 0, 0, 0, 0); }

    TabView* tabs { nullptr };
    std::vector<MenuItem> items;
    EditReports reports;
};

TEST_F(TabViewWorkspaceEditModeTest, EnteringAddsFourButtonsAtTheRightEndAndAPopupPerTab)
{
    std::vector<double> values { 2, 1 };
    enter(&values);
    EXPECT_TRUE(tabs->inWorkspaceEditMode());

    struct Expected {
        Rectangle frame;
        int tag;
        DefaultImage image;
        int slot;
        int skin;
    };
    const Expected expected[] = {
        { { 280, 2, 300, 20 }, addTabTag, WorkspaceAddImage, 600, ButtonSkinNoBox },
        { { 259, 2, 279, 20 }, removeTabTag, WorkspaceRemoveImage, 601, ButtonSkinNoBox },
        { { 238, 2, 258, 20 }, splitHorizontallyTag, WorkspaceHoriSplitImage, 602, ButtonSkinDefault },
        { { 217, 2, 237, 20 }, splitVerticallyTag, WorkspaceVertSplitImage, 603, ButtonSkinDefault },
    };
    std::vector<Button*> edits = tabs->workspaceEditButtons();
    ASSERT_EQ(edits.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Button* button = edits[i];
        EXPECT_EQ(button->frame(), expected[i].frame);
        EXPECT_EQ(button->tag(), expected[i].tag);
        EXPECT_EQ(button->upImage(), GetDefaultImage(expected[i].image));
        EXPECT_EQ(button->downImage(), GetDefaultImage(expected[i].image));
        EXPECT_EQ(button->tooltip(0), tableText(expected[i].slot));
        EXPECT_FALSE(button->tooltipLocalized());
        EXPECT_EQ(button->skin, expected[i].skin);
        EXPECT_EQ(button->frameFlags(), 9);
        EXPECT_EQ(button->imageColorRef, &UILightColor);
        EXPECT_FALSE(button->toggle);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(tableText(600), String("Add new tab"));

    // The tabs share the width less 100.
    std::vector<Button*> tabButtons = tabs->buttons();
    EXPECT_EQ(tabButtons[0]->frame(), (Rectangle { 0, 2, 120, 23 }));
    EXPECT_EQ(tabButtons[1]->frame(), (Rectangle { 100, 2, 220, 23 }));

    for (size_t i = 0; i < tabButtons.size(); ++i) {
        PopupButton* popup = popupOf(tabButtons[i]);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->frame(), (Rectangle { 0, 3, 110, 21 }));
        EXPECT_EQ(popup->tag(), int(i));
        EXPECT_EQ(popup->doubleValue(0), values[i]);
        EXPECT_EQ(popup->numberOfItems(), 3);
        EXPECT_EQ(popup->menuKind, PullDownMenuKindWorkspaceTab);
        EXPECT_EQ(popup->font, GetDefaultFont(DefaultFontSmall));
        EXPECT_EQ(popup->messageHandler, &reports);
        EXPECT_EQ(popup->doubleMinValue(0), -10000000.0);
    }
    // Values are shown without a report; the tabs and the current tab stay as they were.
    EXPECT_TRUE(reports.tags.empty());
    EXPECT_EQ(tabs->currentTabIndex(), 0);

    // Too narrow for the strip with the edit buttons.
    tabs->setFrame({ 0, 0, 124, 200 });
    EXPECT_FALSE(tabButtons[0]->isVisible());
    tabs->setFrame({ 0, 0, 125, 200 });
    EXPECT_TRUE(tabButtons[0]->isVisible());
    // The edit buttons follow the right end.
    EXPECT_EQ(edits[0]->frame(), (Rectangle { 105, 2, 125, 20 }));
}

TEST_F(TabViewWorkspaceEditModeTest, ControlsReportToTheGivenHandler)
{
    enter(nullptr);
    Button* add = tabs->workspaceEditButtons()[0];
    Event press;
    press.type = LeftMouseDown;
    press.localX = 10;
    press.localY = 9;
    add->leftMouseDown(press);
    press.type = LeftMouseUp;
    add->leftMouseUp(press);
    EXPECT_EQ(reports.tags, (std::vector<int> { addTabTag }));

    reports.clear();
    PopupButton* popup = popupOf(tabs->buttons()[1]);
    ASSERT_NE(popup, nullptr);
    popup->menuSelected(2);
    EXPECT_EQ(reports.tags, (std::vector<int> { 1 }));
    EXPECT_EQ(reports.values, (std::vector<double> { 2 }));
    // The tab view itself does not take these for tab clicks.
    EXPECT_EQ(tabs->currentTabIndex(), 0);
}

TEST_F(TabViewWorkspaceEditModeTest, LeavingRemovesTheControlsAndEnteringBuildsThemAnew)
{
    std::vector<double> values { 1, 2 };
    enter(&values);
    Button* firstAdd = tabs->workspaceEditButtons()[0];
    firstAdd->retain();

    // The mode already in force: nothing changes, not even the values.
    std::vector<double> others { 0, 0 };
    enter(&others);
    EXPECT_EQ(tabs->workspaceEditButtons().size(), 4u);
    EXPECT_EQ(popupOf(tabs->buttons()[0])->doubleValue(0), 1);

    leave();
    EXPECT_FALSE(tabs->inWorkspaceEditMode());
    EXPECT_TRUE(tabs->workspaceEditButtons().empty());
    EXPECT_FALSE(firstAdd->linked());
    for (Button* button : tabs->buttons())
        EXPECT_EQ(popupOf(button), nullptr);
    EXPECT_EQ(tabs->buttons()[1]->frame(), (Rectangle { 120, 2, 260, 23 }));
    leave();

    enter(&others);
    EXPECT_EQ(tabs->workspaceEditButtons().size(), 4u);
    EXPECT_NE(tabs->workspaceEditButtons()[0], firstAdd);
    EXPECT_EQ(popupOf(tabs->buttons()[0])->doubleValue(0), 0);
    firstAdd->release();
    // Outside edit mode a refresh does nothing.
    leave();
    refreshMode(&values);
    EXPECT_EQ(popupOf(tabs->buttons()[0]), nullptr);
}

TEST_F(TabViewWorkspaceEditModeTest, NewTabsGetTheirPopupAtTheNextRefreshAndRemovalRenumbersThem)
{
    std::vector<double> values { 1, 2 };
    enter(&values);
    PopupButton* firstPopup = popupOf(tabs->buttons()[0]);
    tabs->setNTabs(4);
    EXPECT_EQ(popupOf(tabs->buttons()[2]), nullptr);
    EXPECT_EQ(popupOf(tabs->buttons()[3]), nullptr);

    std::vector<double> newValues { 0, 0, 2, 1 };
    refreshMode(&newValues);
    EXPECT_EQ(popupOf(tabs->buttons()[0]), firstPopup);
    for (int i = 0; i < 4; ++i) {
        PopupButton* popup = popupOf(tabs->buttons()[size_t(i)]);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->doubleValue(0), newValues[size_t(i)]);
        EXPECT_EQ(popup->tag(), i);
    }
    // Without values the pop-ups keep theirs.
    refreshMode(nullptr);
    EXPECT_EQ(popupOf(tabs->buttons()[2])->doubleValue(0), 2);
    EXPECT_TRUE(reports.tags.empty());

    tabs->removeTab(1);
    std::vector<Button*> buttons = tabs->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[size_t(i)]->tag(), i);
        EXPECT_EQ(popupOf(buttons[size_t(i)])->tag(), i);
    }
    EXPECT_EQ(popupOf(buttons[1])->doubleValue(0), 2);
}

} // namespace
