/*
 * Tests pull-down menus and popup buttons by feeding them made-up mouse and key events, then
 * checking the open list, the highlight and the messages that reach a report log. A press on the
 * menu is handed to its own handler, while events elsewhere go through the root view, where an
 * open menu gets to see them first. A choice ends in a menu message, which a popup precedes with a
 * value change. The later tests cover streaming, cloning and template text, and how a popup
 * button's selection maps to an index, a title and a dictionary.
 */
#include "ui/MouseEvents.h"

#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/MenuMessage.h"
#include "core/MessageHandler.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/PullDownView.h"
#include "ui/RootView.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace orvel;

namespace {

// Every report in arrival order: "value" for a value change, "menu" for a choice.
class ReportLog : public MessageHandler {
public:
    // Whatever is not a menu message is cast to a control message without a check, so this handler
    // may be attached only to senders of these two kinds.
    void handle(Message* message) override
    {
        if (message->id() == MenuMessage::messageID) {
            auto* choice = static_cast<MenuMessage*>(message);
            reports.push_back({ "menu", choice->identifier, choice->index, choice->tag });
        } else {
            auto* report = static_cast<ControlMessage*>(message);
            // The value is cut to an int and stored as the identifier, and the tag is fixed at 0.
            // A popup set to 30 gives { "value", 30, ControlValueChanged, 0 }.
            reports.push_back({ "value", int(report->control->doubleValue(0)), report->kind, 0 });
        }
    }
    struct Report {
        std::string what;
        int identifier;
        // The item's index in a "menu" report, the control message's kind in a "value" report.
        int indexOrKind;
        int tag;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
};

// The constructor arguments between title and language mean no mark, no key and no modifiers. The
// enabled state is not among them and is set afterwards.
MenuItem item(int identifier, const char* title, bool enabled = true)
{
    MenuItem made(identifier, title, false, 0, 0, orvel_LanguageAny);
    made.enabled = enabled;
    return made;
}

// Takes the event type, the window position, then the same point relative to the receiving view.
// For a menu at (20, 30), the window point (30, 40) is (10, 10).
constexpr auto mouse = &test::mouseEvent;

// A 400 x 300 window whose menu lies at (20, 30)-(120, 50), with three items.
class PullDownMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 400, 300 });
        font = GetDefaultFont(DefaultFontSmall);
        ASSERT_NE(font, nullptr);
        // Matches the menu's own row height, one pixel more than the font's, so the expected
        // positions hold for whatever font is loaded.
        rowHeight = font->height() + 1;
    }

    // Gives back the reference that makeMenu took for each menu, so a test must not release a menu
    // it got from there.
    void TearDown() override
    {
        for (PullDownMenu* menu : menus)
            menu->release();
        root->release();
    }

    // Makes a retained menu with three items, the middle one disabled, and links it to the root.
    // The tag 77 is there to be recognised in the reports.
    template<typename T = PullDownMenu>
    T* makeMenu(int kind, Rectangle frame = { 20, 30, 120, 50 })
    {
        T* menu;
        // The branch not taken is discarded at compile time, so T needs only the constructor that
        // its own branch calls.
        if constexpr (std::is_same_v<T, PullDownMenu>)
            menu = new PullDownMenu(nullptr);
        else
            menu = new T;
        menu->retain();
        menus.push_back(menu);
        menu->menuKind = kind;
        menu->font = font;
        menu->messageHandler = &log;
        menu->setTag(77);
        menu->setFrame(frame);
        menu->setItems({ item(10, "One"), item(20, "Two", false), item(30, "Three") });
        menu->link(root);
        return menu;
    }

    // The window position of the middle of a row of the open list.
    std::pair<double, double> rowCentre(PullDownMenu* menu, int row)
    {
        Rectangle list = menu->pullDownView()->absRect();
        // The row counts from the first one shown, not from the first item, which matters once a
        // list has scrolled. With a list top of 50 and rows of 16, row 2 gives 50 + 8 + 32 + 8 =
        // 98.
        return { list.left + 10, list.top + 8 + rowHeight * row + rowHeight / 2.0 };
    }

    // The root view starts at the window's origin, so both positions are the same. The result
    // tells whether the event was consumed; false means it may still go on to the view under the
    // pointer.
    bool rootEvent(int type, double x, double y)
    {
        Event event = mouse(type, x, y, x, y);
        return root->notifyRootMouseEvent(event);
    }

    RootView* root { nullptr };
    Font* font { nullptr };
    int rowHeight { 0 };
    ReportLog log;
    std::vector<PullDownMenu*> menus;
};

TEST_F(PullDownMenuTest, TheListOpensBelowTheMenuSizedByItsRows)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    ASSERT_TRUE(menu->isDown());
    PullDownView* list = menu->pullDownView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->superView(), root);
    EXPECT_TRUE(list->isVisible());
    Rectangle frame = list->frame();
    EXPECT_EQ(frame.top, 50);
    EXPECT_EQ(frame.left, 20);
    // Three rows plus a margin of 8 above and 8 below.
    EXPECT_EQ(frame.bottom - frame.top, rowHeight * 3 + 16);
    // Only a lower bound, the width of the menu itself, because the list may be wider than that.
    EXPECT_GE(frame.right - frame.left, 100);
    // Rows start eight pixels below the top.
    EXPECT_EQ(menu->absCoordToSelection(30, 50 + 7), -1);
    EXPECT_EQ(menu->absCoordToSelection(30, 50 + 8), 0);
    // The first pixel of a row already belongs to it. This item is disabled and is still hit: hit
    // testing only finds the row, and the choice is refused elsewhere.
    EXPECT_EQ(menu->absCoordToSelection(30, 50 + 8 + rowHeight), 1);
    // One pixel left of the list, at a height where it does have a row.
    EXPECT_EQ(menu->absCoordToSelection(19, 60), -1);
}

TEST_F(PullDownMenuTest, AQuickClickStaysOpenAndTheNextClickOnARowChoosesIt)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    // Far in the future: the release counts as quick whatever the machine's speed.
    menu->openTime = std::numeric_limits<double>::max() / 2;
    // A quick release over the menu is taken as a click, so the list stays open and waits for a
    // second press.
    menu->leftMouseUp(mouse(LeftMouseUp, 31, 41, 11, 11));
    ASSERT_TRUE(menu->isDown());

    auto [x, y] = rowCentre(menu, 2);
    EXPECT_TRUE(rootEvent(LeftMouseDown, x, y));
    EXPECT_FALSE(menu->isDown());
    EXPECT_EQ(menu->pullDownView()->superView(), nullptr);
    // A caption menu sends the menu message alone, with no value report before it.
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0], (ReportLog::Report { "menu", 30, 2, 77 }));
}

TEST_F(PullDownMenuTest, PressDragAndReleaseChoosesTheRowUnderThePointer)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    auto [x, y] = rowCentre(menu, 2);
    // The drag moves the highlight but is not consumed.
    EXPECT_FALSE(rootEvent(MouseDrag, x, y));
    EXPECT_EQ(menu->highlightedItem(), 2);
    // The release goes to the menu that got the press, although the pointer is over the list by
    // now. The last two arguments turn the point into the menu's coordinates by taking off its
    // origin, (20, 30).
    menu->leftMouseUp(mouse(LeftMouseUp, x, y, x - 20, y - 30));
    EXPECT_FALSE(menu->isDown());
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].identifier, 30);
}

TEST_F(PullDownMenuTest, ReleasesAndPressesThatChooseNothing)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    struct Case {
        const char* name;
        int type;
        int row; // -1: far outside the list
        bool consumed;
    };
    // A press outside closes the list and passes on, while a press on a disabled row is swallowed,
    // so it cannot act on a view below the list. The wheel closes this short list; a list longer
    // than its window scrolls instead.
    for (const Case& c : { Case { "press outside", LeftMouseDown, -1, false },
             Case { "wheel over a row", ScrollWheel, 0, false }, Case { "disabled row", LeftMouseDown, 1, true } }) {
        SCOPED_TRACE(c.name);
        // Opened again on each pass, because every case ends with the list closed.
        menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
        ASSERT_TRUE(menu->isDown());
        auto [x, y] = c.row < 0 ? std::pair<double, double> { 390, 290 } : rowCentre(menu, c.row);
        EXPECT_EQ(rootEvent(c.type, x, y), c.consumed);
        EXPECT_FALSE(menu->isDown());
        EXPECT_TRUE(log.reports.empty());
    }
    // A release after a drag off the rows closes without a report.
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    menu->leftMouseUp(mouse(LeftMouseUp, 390, 290, 370, 260));
    EXPECT_FALSE(menu->isDown());
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(PullDownMenuTest, APressOnTheOpenMenuClosesItThroughItsOwnHandler)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    // The root must leave both the press and the open list alone here. If it closed the list, the
    // menu's own handler would then find the menu closed and open it again with the same press.
    EXPECT_FALSE(rootEvent(LeftMouseDown, 30, 40));
    EXPECT_TRUE(menu->isDown());
    menu->leftMouseDown(mouse(LeftMouseDown, 30, 40, 10, 10));
    EXPECT_FALSE(menu->isDown());
}

TEST_F(PullDownMenuTest, APopupChoiceReportsTheValueThenTheMenuMessage)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindPopup);
    menu->setNDoubleValues(1);
    menu->setDoubleMaxValue(100, -1);
    menu->menuSelected(2);
    // A popup stores the identifier of the chosen item, 30, and not its index, 2. The value range
    // therefore has to reach the largest identifier, hence the maximum of 100.
    EXPECT_DOUBLE_EQ(menu->doubleValue(0), 30);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0], (ReportLog::Report { "value", 30, ControlValueChanged, 0 }));
    EXPECT_EQ(log.reports[1], (ReportLog::Report { "menu", 30, 2, 77 }));
}

TEST_F(PullDownMenuTest, APopupListPutsTheChosenRowOverTheButton)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindPopup, { 20, 100, 120, 120 });
    menu->setNDoubleValues(1);
    menu->setDoubleMaxValue(100, -1);
    menu->setDoubleValue(30, 0, false);
    menu->setDown(true);
    Rectangle list = menu->pullDownView()->frame();
    // The button's middle is at 110, and the title of row 2 has to sit centred on it. With a font
    // height of 15 and rows of 16, the title starts at 102.5 and the row lies 2 * 16 + 8 = 40
    // below the list's top, so the top is 62.5, cut to 62.
    float expectedTop = float(int((100 + 10 - font->height() / 2.0f) - (rowHeight * 2 + 8)));
    EXPECT_EQ(list.top, expectedTop);
    EXPECT_EQ(list.left, 20);
    // A popup list is at least 5 wider than its button, here 100 + 5.
    EXPECT_GE(list.right - list.left, 105);
}

TEST_F(PullDownMenuTest, AListAtTheBottomOpensAboveOrIsPushedUp)
{
    PullDownMenu* low = makeMenu(PullDownMenuKindCaption, { 20, 270, 120, 290 });
    low->setDown(true);
    float height = float(rowHeight * 3 + 16);
    // Below the menu only 10 of the window's 300 pixels are left. The list goes above instead, and
    // its bottom edge comes to 271, one pixel over the menu's top.
    EXPECT_EQ(low->pullDownView()->frame().top, 270 - height + 1);
    // Closed before the items change, so that the next opening lays the list out for the new ones.
    low->setDown(false);

    std::vector<MenuItem> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(item(i + 1, "Row"));
    low->setItems(many);
    low->setDown(true);
    // Taller than the window: as many rows as fit, scrolling, inside the window.
    Rectangle list = low->pullDownView()->frame();
    EXPECT_GE(list.top, 0);
    EXPECT_LE(list.bottom, 300);
    // One pixel and the two margins come off the window height before whole rows are counted. With
    // rows of 16, 283 / 16 gives 17 rows and a list 17 * 16 + 16 = 288 high.
    int fit = (300 - 1 - 16) / rowHeight;
    EXPECT_EQ(low->visibleRows(), fit);
    EXPECT_EQ(list.bottom - list.top, float(rowHeight * fit + 16));
}

// Keys are told apart by name. Only the type and the key are set; the rest of the event keeps its
// defaults.
Event keyDown(const char* name)
{
    Event event;
    event.type = KeyDown;
    event.key = String(name);
    return event;
}

// A list longer than its window scrolls: the keys keep the highlight in sight, the wheel and
// the list's margins move it, and a row is hit where it is shown.
TEST_F(PullDownMenuTest, AListLongerThanTheWindowScrolls)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    std::vector<MenuItem> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(item(i + 1, ("Workspace " + std::to_string(i)).c_str()));
    menu->setItems(many);
    menu->openFromKeyboard();
    int rows = menu->visibleRows();
    ASSERT_GT(rows, 0);
    // Guards the rest of the test: if all 60 rows fitted, nothing below would scroll.
    ASSERT_LT(rows, 60);
    EXPECT_EQ(menu->highlightedItem(), 0);
    EXPECT_EQ(menu->firstVisibleRow(), 0);

    // Starting at item 0, this many presses end one item past the last row shown, so the list has
    // to scroll by exactly one. With 17 rows the highlight is on 17 and the list shows 1 to 17.
    for (int i = 0; i < rows; ++i)
        EXPECT_TRUE(menu->rootKeyEvent(keyDown("DOWNARROW")));
    EXPECT_EQ(menu->highlightedItem(), rows);
    EXPECT_EQ(menu->firstVisibleRow(), 1) << "the highlight stays in the last shown row";
    auto [x, y] = rowCentre(menu, 0);
    EXPECT_EQ(menu->absCoordToSelection(int(x), int(y)), 1) << "the top row shows item 1";
    // The row position just under the last one shown. More items follow in the list, but none of
    // them may be hit there.
    auto [bx, by] = rowCentre(menu, rows);
    EXPECT_EQ(menu->absCoordToSelection(int(bx), int(by)), -1) << "below the shown rows";

    EXPECT_TRUE(menu->rootKeyEvent(keyDown("END")));
    EXPECT_EQ(menu->highlightedItem(), 59);
    // The last page stays full: with 17 rows it starts at item 43 and ends at 59.
    EXPECT_EQ(menu->firstVisibleRow(), 60 - rows);
    EXPECT_TRUE(menu->rootKeyEvent(keyDown("HOME")));
    EXPECT_EQ(menu->firstVisibleRow(), 0);

    // The wheel over the list scrolls it and leaves it open; the bottom margin scrolls on.
    Event wheel = mouse(ScrollWheel, x, y, x, y);
    // A negative delta moves toward the end of the list, and this one event moves it by one row,
    // not four.
    wheel.deltaY = -4;
    EXPECT_TRUE(root->notifyRootMouseEvent(wheel));
    EXPECT_TRUE(menu->isDown());
    EXPECT_EQ(menu->firstVisibleRow(), 1);
    Rectangle list = menu->pullDownView()->absRect();
    // Three pixels from the edge is inside the margin of 8. One move there scrolls by one row,
    // toward the end at the bottom and back toward the start at the top.
    rootEvent(MouseMoved, list.left + 10, list.bottom - 3);
    EXPECT_EQ(menu->firstVisibleRow(), 2);
    rootEvent(MouseMoved, list.left + 10, list.top + 3);
    EXPECT_EQ(menu->firstVisibleRow(), 1);

    // A click chooses the row shown under the pointer.
    auto [cx, cy] = rowCentre(menu, 2);
    EXPECT_TRUE(rootEvent(LeftMouseDown, cx, cy));
    ASSERT_FALSE(log.reports.empty());
    // The list starts at item 1 by now, so shown row 2 is item 3, whose identifier is 3 + 1 = 4.
    EXPECT_EQ(log.reports.back().identifier, 4);
}

// An open list takes the navigation keys: the arrows skip what cannot be chosen, Return
// chooses, Escape closes without a choice; an autofill list leaves them to its field.
TEST_F(PullDownMenuTest, AnOpenListTakesTheNavigationKeys)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindPopup);
    menu->setNDoubleValues(1);
    menu->setDoubleMaxValue(100, -1);
    menu->setItems({ item(10, "One"), item(0, ""), item(20, "Two", false), item(30, "Three") });
    // A closed menu must refuse the key, so that it stays available to others.
    EXPECT_FALSE(menu->rootKeyEvent(keyDown("DOWNARROW"))) << "closed";
    menu->openFromKeyboard();
    EXPECT_EQ(menu->highlightedItem(), 0);
    menu->rootKeyEvent(keyDown("DOWNARROW"));
    EXPECT_EQ(menu->highlightedItem(), 3) << "past the separator and the disabled row";
    menu->rootKeyEvent(keyDown("DOWNARROW"));
    EXPECT_EQ(menu->highlightedItem(), 0) << "round the list";
    menu->rootKeyEvent(keyDown("UPARROW"));
    // Going up from the first item wraps to the last one that can be chosen.
    EXPECT_EQ(menu->highlightedItem(), 3);
    // Page keys are not taken, and the list stays open for the Return that follows.
    EXPECT_FALSE(menu->rootKeyEvent(keyDown("PAGEUP")));
    EXPECT_TRUE(menu->rootKeyEvent(keyDown("RETURN")));
    EXPECT_FALSE(menu->isDown());
    EXPECT_EQ(menu->doubleValue(0), 30);
    // Compares the last report only, since the popup's value report comes before it. The index is
    // 3 because the separator counts as an item.
    EXPECT_EQ(log.reports.back(), (ReportLog::Report { "menu", 30, 3, 77 }));

    size_t reports = log.reports.size();
    menu->openFromKeyboard();
    EXPECT_TRUE(menu->rootKeyEvent(keyDown("ESCAPE")));
    EXPECT_FALSE(menu->isDown());
    // The log still holds the reports of the earlier choice, so the count is compared instead of
    // testing for an empty log.
    EXPECT_EQ(log.reports.size(), reports);

    PullDownMenu* autoFill = makeMenu(PullDownMenuKindAutoFill);
    autoFill->setDown(true);
    EXPECT_FALSE(autoFill->rootKeyEvent(keyDown("DOWNARROW")));
    EXPECT_FALSE(autoFill->rootKeyEvent(keyDown("ESCAPE")));
    EXPECT_TRUE(autoFill->isDown());
}

TEST_F(PullDownMenuTest, MarksAndLookupsByIdentifier)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    // Two items share identifier 5 on purpose: marking reaches both, while the lookup returns the
    // first, at index 1.
    menu->setItems({ item(4, "A"), item(5, "B"), item(5, "C") });
    menu->setMarkForIdentifier(true, 5);
    std::vector<MenuItem> items = menu->items();
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_TRUE(items[2].checked);
    int index = -1;
    MenuItem* found = menu->identifierToItem(5, &index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, 1);
    // The index pointer may be null when the caller does not need the position.
    EXPECT_EQ(menu->identifierToItem(9, nullptr), nullptr);
    menu->removeAllMarks();
    // Read again from the menu, because the vector copied above still holds the old marks.
    EXPECT_FALSE(menu->items()[1].checked);
    // One past the last index and one before the first both give an empty string.
    EXPECT_TRUE(menu->itemIndexToString(3).isEmpty());
    EXPECT_TRUE(menu->itemIndexToString(-1).isEmpty());
}

TEST_F(PullDownMenuTest, UnlinkingAnOpenMenuClosesIt)
{
    PullDownMenu* menu = makeMenu(PullDownMenuKindCaption);
    menu->setDown(true);
    menu->unlink();
    EXPECT_FALSE(menu->isDown());
    // The list view outlives the closing: it is only taken out of the root, so the pointer can
    // still be used.
    EXPECT_EQ(menu->pullDownView()->superView(), nullptr);
    // The point lies where the first row was. An unconsumed press shows that the unlinked menu no
    // longer gets the root's events.
    EXPECT_FALSE(rootEvent(LeftMouseDown, 30, 60));
}

// Runs its test once for each stream mode, so that the binary and the XML form keep the same
// fields.
class PullDownMenuForms : public ::testing::TestWithParam<StreamMode> { };

TEST_P(PullDownMenuForms, ItemsAndLookSurviveButNotStringMenuIDs)
{
    auto* menu = new PullDownMenu(nullptr);
    menu->retain();
    menu->menuKind = PullDownMenuKindArrow;
    menu->skin = PullDownMenuSkinFullScreen;
    menu->gradientArrow = false;
    menu->noBackground = true;
    menu->openOffsetX = 12.5f;
    menu->openOffsetY = -3;
    MenuItem first(7, "Seven", true, 'e', MenuItem::shiftModifier, orvel_LanguageAny);
    first.titles[1] = "Sept";
    first.stringMenuID = "seven";
    menu->setItems({ first, item(0, "", false) });

    auto* read = orvel::test::roundTrip<PullDownMenu>(menu, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    auto* clone = static_cast<PullDownMenu*>(menu->clone());
    clone->retain();
    // The streamed copy and the clone must pass the same checks, so a field that survives one path
    // but not the other fails here.
    for (PullDownMenu* copy : { read, clone }) {
        EXPECT_EQ(copy->menuKind, PullDownMenuKindArrow);
        EXPECT_EQ(copy->skin, PullDownMenuSkinFullScreen);
        EXPECT_FALSE(copy->gradientArrow);
        EXPECT_TRUE(copy->noBackground);
        EXPECT_FLOAT_EQ(copy->openOffsetX, 12.5f);
        EXPECT_FLOAT_EQ(copy->openOffsetY, -3);
        std::vector<MenuItem> items = copy->items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].key, 'e');
        EXPECT_EQ(items[0].titles[1], "Sept");
        EXPECT_EQ(items[0].menuID, 7);
        EXPECT_TRUE(items[0].checked);
        EXPECT_EQ(items[0].modifiers, MenuItem::shiftModifier);
        EXPECT_FALSE(items[1].enabled);
    }
    // The string ID was set to "seven" before writing, so an empty one shows that the stream does
    // not carry it. This is checked for the streamed copy alone.
    EXPECT_TRUE(read->items()[0].stringMenuID.isEmpty());
    clone->release();
    read->release();
    menu->release();
}

// The lambda names the test instances. Test names must be unique, and every mode except binary is
// called XML here, so a third mode needs a name of its own.
INSTANTIATE_TEST_SUITE_P(BothForms, PullDownMenuForms, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

// The Control fields of a template: no font, no caption, one value 0 in 0..10000000, enabled.
const std::string controlDefaults = "<integer>-1</integer>\n"
                                    "<string></string>\n<string></string>\n<string></string>\n<string></string>\n"
                                    "<integer>0</integer>\n<integer>1</integer>\n"
                                    "<double>0.0</double>\n<double>0.0</double>\n<double>10000000.0</double>\n"
                                    "<integer>0</integer>\n<integer>1</integer>\n<integer>4</integer>\n";

TEST(PopupButtonTemplate, ReadsAPopupChoiceOfTheCompiledTemplates)
{
    // The last integer is the number of items and must match the blocks that the loop appends.
    std::string own = "<integer>2</integer>\n<integer>0</integer>\n<integer>1</integer>\n<integer>0</integer>\n"
                      "<double>0.0</double>\n<double>0.0</double>\n<integer>3</integer>\n";
    const char* titles[] = { "Scale Percent", "Fixed", "Fit" };
    for (int i = 0; i < 3; ++i) {
        // In each block the title is the first of the four strings, and the integer right after
        // them is the item's identifier, here its index.
        own += "<integer>0</integer>\n<string>" + std::string(titles[i])
            + "</string>\n<string></string>\n<string></string>\n<string></string>\n<integer>" + std::to_string(i)
            + "</integer>\n<integer>1</integer>\n<integer>0</integer>\n<integer>0</integer>\n";
    }
    auto* popup = orvel::test::readTemplate<PopupButton>(orvel::test::viewTemplate("popupButton", controlDefaults + own));
    ASSERT_NE(popup, nullptr);
    popup->retain();
    EXPECT_EQ(popup->typeAsID(), 1347764820u);
    EXPECT_EQ(popup->menuKind, PullDownMenuKindPopup);
    ASSERT_EQ(popup->numberOfItems(), 3);
    EXPECT_EQ(popup->itemIndexToString(0), "Scale Percent");
    EXPECT_EQ(popup->items()[2].menuID, 2);
    popup->release();
}

TEST(PullDownMenuDamaged, ACountPastTheDataIsRejected)
{
    // One complete item follows a count of 1000000, so the count is what makes this text
    // unreadable.
    std::string own = "<integer>0</integer>\n<integer>0</integer>\n<integer>1</integer>\n<integer>0</integer>\n"
                      "<double>0.0</double>\n<double>0.0</double>\n<integer>1000000</integer>\n"
                      "<integer>0</integer>\n<string>Only</string>\n<string></string>\n<string></string>\n"
                      "<string></string>\n<integer>4</integer>\n<integer>1</integer>\n<integer>0</integer>\n"
                      "<integer>0</integer>\n";
    auto* menu = orvel::test::readTemplate<PullDownMenu>(orvel::test::viewTemplate("pullDownMenu", controlDefaults + own));
    // A count the data cannot hold rejects the whole object.
    EXPECT_EQ(menu, nullptr);
}

// Items A, B, C with their indexes as identifiers.
class PopupButtonTest : public ::testing::Test {
protected:
    // The popup is not linked to a root, as selecting items needs no window. Since identifiers
    // equal indexes here, the value can be read as either.
    void SetUp() override
    {
        popup = new PopupButton;
        popup->retain();
        popup->messageHandler = &log;
        popup->setItems({ item(0, "A"), item(1, "B"), item(2, "C") });
    }
    void TearDown() override { popup->release(); }

    // A negative index or a null text leaves out its key, which gives partly filled dictionaries.
    // The result carries one reference, which setSelectionWithDictionary gives up in the calls
    // below.
    Dictionary* selection(int index, const char* text)
    {
        auto* stored = new Dictionary;
        stored->retain();
        if (index >= 0)
            stored->setObject("index", new Integer(index));
        if (text)
            stored->setObject("string", new String(text));
        return stored;
    }

    PopupButton* popup { nullptr };
    ReportLog log;
};

TEST_F(PopupButtonTest, AMouseChoiceReadsBackAsIndexTitleAndDictionary)
{
    popup->menuSelected(1);
    EXPECT_DOUBLE_EQ(popup->doubleValue(0), 1);
    EXPECT_EQ(popup->selectionAsString(), "B");
    Dictionary* stored = popup->selectionAsDictionary();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->objectAsInt("index", -1), 1);
    EXPECT_EQ(stored->objectAsString("string", ""), "B");
    stored->retain();
    stored->release();
}

TEST_F(PopupButtonTest, StoredSelectionsMustStillNameTheirItem)
{
    struct Case {
        int index;
        const char* text;
        double expected;
    };
    // When both keys are present, the title must be that of the item at the index. An index or a
    // title alone is enough to select.
    for (const Case& c : { Case { 2, "C", 2 }, Case { 2, "B", 1 }, Case { -1, "B", 1 }, Case { 0, nullptr, 0 } }) {
        SCOPED_TRACE(c.index);
        // Starts from a value other than the expected one, so a call that did nothing could not
        // pass: 1 when 0 is expected, otherwise 0.
        popup->setDoubleValue(c.expected == 0 ? 1 : 0, 0, false);
        double before = popup->doubleValue(0);
        popup->setSelectionWithDictionary(selection(c.index, c.text), false, true);
        // Item 2 is titled "C", so index 2 with "B" is refused and the value stays at 0. For this
        // case the table's expected value serves only to pick the start value.
        bool mismatched = c.index == 2 && c.text && std::string(c.text) == "B";
        EXPECT_DOUBLE_EQ(popup->doubleValue(0), mismatched ? before : c.expected);
    }
    EXPECT_TRUE(log.reports.empty());
}

TEST_F(PopupButtonTest, AnUnknownTextIsAppendedOnlyWhenAsked)
{
    popup->setSelectionWithString("D", false);
    EXPECT_EQ(popup->numberOfItems(), 3);
    popup->popupOptions = PopupButton::PopupAddsUnknownText;
    popup->setSelectionWithString("D", false);
    ASSERT_EQ(popup->numberOfItems(), 4);
    // The new item's identifier is the old item count, 3, which keeps identifiers equal to
    // indexes.
    EXPECT_EQ(popup->items()[3].menuID, 3);
    EXPECT_DOUBLE_EQ(popup->doubleValue(0), 3);
    EXPECT_TRUE(log.reports.empty());
    popup->setSelectionWithString("B", true);
    // Selecting by text with true as the second argument reports the value change but sends no
    // menu message, unlike a choice made through the menu.
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].what, "value");
}

TEST_F(PopupButtonTest, LocalisedTitlesMatchInAnyLanguage)
{
    MenuItem french = item(1, "Fit");
    french.titles[1] = "Ajuster";
    popup->setItems({ item(0, "A"), french });
    popup->setSelectionWithString("Ajuster", false);
    // The title exists only in the second language slot and is not found yet, so the value stays
    // at 0.
    EXPECT_DOUBLE_EQ(popup->doubleValue(0), 0);
    // Giving the popup a caption for a language is the only step between the two identical calls,
    // and it is what makes the second one match.
    popup->setCaption("Size", orvel_English);
    popup->setSelectionWithString("Ajuster", false);
    EXPECT_DOUBLE_EQ(popup->doubleValue(0), 1);
}

TEST_F(PopupButtonTest, AValuePastTheItemsNamesNothing)
{
    // The items end at index 2, yet a value of 5 can be set. Both getters must therefore cope with
    // a value that has no item.
    popup->setDoubleValue(5, 0, false);
    EXPECT_TRUE(popup->selectionAsString().isEmpty());
    EXPECT_EQ(popup->selectionAsDictionary(), nullptr);
    // Released even when it holds neither key.
    Dictionary* empty = selection(-1, nullptr);
    // An extra reference, so that the count can still be read after the call: it goes from 2 to 1,
    // where it would otherwise reach 0.
    empty->retain();
    popup->setSelectionWithDictionary(empty, false, true);
    EXPECT_EQ(empty->retainCount(), 1);
    empty->release();
}

} // namespace
