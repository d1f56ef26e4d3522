#include "TextFieldFixture.h"
#include "ViewTemplateText.h"

#include "core/Data.h"
#include "platform/linux/MenuItem.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/SearchField.h"

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

class TextFieldTest : public TextFieldTestBase {
protected:
    void TearDown() override
    {
        // A clip left behind would enable the paste item in a test that expects an empty
        // clipboard.
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        TextFieldTestBase::TearDown();
    }

    // The initial state is up to the caller: by starting from the opposite of what is expected, a
    // test can tell a changed item from an untouched one.
    MenuItem menuItem(int id, bool enabled)
    {
        MenuItem item(id, "item", false, 0, 0, orvel_LanguageAny);
        item.enabled = enabled;
        return item;
    }
};

// One row of the editing table: a text with a selection, the keys pressed in order, and the state
// they leave. The name appears in the failure message.
struct EditCase {
    const char* name;
    const char* text;
    int start;
    int end;
    std::vector<const char*> keys;
    const char* expectedText;
    int expectedStart;
    int expectedEnd;
};

// Key names, or "type:" followed by typed text; "S-" stands for Shift.
void press(TextField& field, const char* key)
{
    std::string name = key;
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("type:", 0) == 0) {
        // Skips the five characters of "type:"; what follows goes in as one insertion, however
        // long it is.
        field.insertText(typed(name.c_str() + 5));
        return;
    }
    if (name.rfind("S-", 0) == 0) {
        // Skips "S-" and passes the bare key name together with the Shift modifier.
        field.keyDown(keyEvent(name.c_str() + 2, ShiftModifiers));
        return;
    }
    field.keyDown(keyEvent(key));
}

TEST_F(TextFieldTest, EditingAndMovingFollowTheKeys)
{
    // Shift moves the start on a left key and the end on a right key: from 5, 5 two lefts give 3,
    // 5 and a right gives 3, 6. Without Shift both arrows count from the start of a selection, so
    // 2 to 5 becomes 3 or 1. A pair takes two units, which is why stepping over it moves from 1 to
    // 3.
    const std::vector<EditCase> cases = {
        { "typing replaces the selection", "abcdefg", 2, 5, { "type:XY" }, "abXYfg", 4, 4 },
        { "typing at a caret", "abc", 1, 1, { "type:Z" }, "aZbc", 2, 2 },
        { "backspace at the start changes nothing", "abc", 0, 0, { "BACKSPACE" }, "abc", 0, 0 },
        { "delete at the end changes nothing", "abc", 3, 3, { "DELETE" }, "abc", 3, 3 },
        { "backspace removes the unit before", "abc", 2, 2, { "BACKSPACE" }, "ac", 1, 1 },
        { "delete removes the unit after", "abc", 1, 1, { "DELETE" }, "ac", 1, 1 },
        { "backspace removes a selection", "abcdef", 1, 4, { "BACKSPACE" }, "aef", 1, 1 },
        { "delete removes a selection", "abcdef", 1, 4, { "DELETE" }, "aef", 1, 1 },
        { "shift moves widen on both sides", "abcdefgh", 5, 5, { "S-LEFTARROW", "S-LEFTARROW", "S-RIGHTARROW" },
            "abcdefgh", 3, 6 },
        { "right from a selection starts at its start", "abcdefg", 2, 5, { "RIGHTARROW" }, "abcdefg", 3, 3 },
        { "left from a selection starts at its start", "abcdefg", 2, 5, { "LEFTARROW" }, "abcdefg", 1, 1 },
        { "left stops at 0", "abc", 0, 0, { "LEFTARROW" }, "abc", 0, 0 },
        { "right stops at the end", "abc", 3, 3, { "RIGHTARROW" }, "abc", 3, 3 },
        { "up goes to the start", "abcdef", 2, 4, { "UPARROW" }, "abcdef", 0, 0 },
        { "down goes to the end", "abcdef", 2, 4, { "DOWNARROW" }, "abcdef", 6, 6 },
        { "shift up selects to the start", "abcdef", 2, 4, { "S-UPARROW" }, "abcdef", 0, 4 },
        { "shift down selects to the end", "abcdef", 2, 4, { "S-DOWNARROW" }, "abcdef", 2, 6 },
        { "other keys do nothing", "abc", 1, 1, { "ESCAPE", "x", "F12" }, "abc", 1, 1 },
        { "typed tabs and line breaks go in as they are", "ab", 1, 1, { "type:\t\n" }, "a\t\nb", 3, 3 },
        // U+1D11E is the pair D834 DD1E.
        { "backspace removes a whole pair", "a\xF0\x9D\x84\x9E", 3, 3, { "BACKSPACE" }, "a", 1, 1 },
        { "delete removes a whole pair", "\xF0\x9D\x84\x9E" "b", 0, 0, { "DELETE" }, "b", 0, 0 },
        { "moves step over a pair", "a\xF0\x9D\x84\x9E" "b", 1, 1, { "RIGHTARROW" }, "a\xF0\x9D\x84\x9E" "b", 3,
            3 },
        { "leftward moves step over a pair", "a\xF0\x9D\x84\x9E" "b", 3, 3, { "LEFTARROW" },
            "a\xF0\x9D\x84\x9E" "b", 1, 1 },
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The range is set anew for each row, so nothing carries over from the row before, even
        // where the text is the same.
        setText(c.text, c.start, c.end);
        for (const char* key : c.keys)
            press(*field, key);
        EXPECT_EQ(text(), c.expectedText);
        EXPECT_EQ(selection(), std::make_pair(c.expectedStart, c.expectedEnd));
    }
}

TEST_F(TextFieldTest, TheSelectionIsClampedAndStaysInOrder)
{
    setText("abcdef", 0, 0);
    field->selectRange(-3, 99);
    EXPECT_EQ(selection(), std::make_pair(0, 6));
    field->selectRange(5, 2);
    EXPECT_EQ(selection(), std::make_pair(2, 5)) << "a reversed range must not reach the edits reversed";
    field->insertText(typed("X"));
    // The insertion replaces "cde", positions 2 to 5; the stored range had already been put in
    // order.
    EXPECT_EQ(text(), "abXf");

    field->selectRange(1, 3);
    field->setStringValue("xyz", 0, false);
    EXPECT_EQ(selection(), std::make_pair(1, 1)) << "a new text collapses the selection to its start";
    field->selectRange(3, 3);
    field->setStringValue("x", 0, false);
    // The caret was at 3, beyond the new text of one unit, so it is clamped to 1.
    EXPECT_EQ(selection(), std::make_pair(1, 1));
}

// A pane refreshed as values arrive gives a field the text it shows: the text selected to be
// typed over stays selected, else "Two" typed over "One" made "TwoOne".
TEST_F(TextFieldTest, TheSameTextGivenAgainKeepsTheSelection)
{
    setText("One", 0, 0);
    focus();
    field->selectRange(0, 3);
    field->setStringValue("One", 0, false);
    EXPECT_EQ(selection(), std::make_pair(0, 3));
    field->insertText(typed("Two"));
    EXPECT_EQ(text(), "Two");

    field->showStandIn("Oslo; Lima");
    field->selectRange(0, 4);
    field->setStringValue("Oslo; Lima", 0, false);
    EXPECT_EQ(selection(), std::make_pair(0, 0)) << "a stand-in becoming the text is a new text";
}

TEST_F(TextFieldTest, ChangesReportAtOnceUnlessTheFieldReportsAtTheEnd)
{
    focus();
    field->insertText(typed("a"));
    field->keyDown(keyEvent("BACKSPACE"));
    // Each entry holds the text right after its change, so the deletion reports an empty value.
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value:a", "value:" }));

    reports.entries.clear();
    field->editFlags = TextFieldSendOnExit;
    field->insertText(typed("b"));
    // The change is held back, and leaving the field then reports it once.
    EXPECT_TRUE(reports.entries.empty());
    root->setFirstResponder(nullptr);
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value:b" }));
}

TEST_F(TextFieldTest, ReturnEndsTheEditingAndReportsAsTheFlagsSay)
{
    setText("abc", 3, 3);
    focus();
    field->keyDown(keyEvent("RETURN"));
    EXPECT_EQ(root->firstResponder(), nullptr);
    EXPECT_FALSE(field->focused);
    // Nothing was edited and no flag asks for a report, so Return only gives up the focus.
    EXPECT_TRUE(reports.entries.empty());

    field->editFlags = TextFieldSendOnExit | TextFieldSendOnReturn | TextFieldReturnMessage;
    focus();
    field->keyDown(keyEvent("ENTER"));
    // Leaving the field and pressing Return each contribute a value, even though the text did not
    // change; the return message comes last.
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value:abc", "value:abc", "return" }));
    ASSERT_EQ(reports.returnControls.size(), 1u);
    EXPECT_EQ(reports.returnControls[0], field);

    reports.entries.clear();
    // The flags from above still apply, so the mask is what silences both the values and the
    // return message.
    field->messageMask = 0;
    focus();
    field->keyDown(keyEvent("RETURN"));
    EXPECT_TRUE(reports.entries.empty()) << "without the value bit of the mask nothing is sent";
}

TEST_F(TextFieldTest, TabMovesTheFocusAmongSiblingTabStops)
{
    auto* caption = new Caption;
    caption->link(root);
    // The caption sits among the fields as a sibling that Tab has to pass over.
    caption->setTabStop(false);
    // The second field has no handler, so the log holds only what the first one sends.
    TextField* second = TextField::createTextField(root, { 10, 40, 110, 60 }, &font, TextFieldSkinStandard, 8, nullptr);
    focus();
    field->keyDown(keyEvent("TAB"));
    EXPECT_EQ(root->firstResponder(), second);
    second->keyDown(keyEvent("TAB"));
    EXPECT_EQ(root->firstResponder(), field) << "the cycle wraps to the back of the list";

    field->setTabStop(false);
    // Called directly, since the field still has the focus but no longer takes part in the cycle.
    field->insertTab();
    EXPECT_EQ(root->firstResponder(), field) << "a field that is no tab stop does not cycle";

    field->setTabStop(true);
    field->editFlags = TextFieldTabOnReturn;
    // With this flag Return hands the focus on instead of only giving it up.
    field->insertNewLine();
    EXPECT_EQ(root->firstResponder(), second);
}

// A field reached from the keys is typed over, as on every desktop; Shift+Tab goes back.
TEST_F(TextFieldTest, AFieldReachedWithTabOrShiftTabHasItsTextSelected)
{
    TextField* second = TextField::createTextField(root, { 10, 40, 110, 60 }, &font, TextFieldSkinStandard, 8, nullptr);
    TextField* third = TextField::createTextField(root, { 10, 70, 110, 90 }, &font, TextFieldSkinStandard, 9, nullptr);
    const struct {
        const char* name;
        int modifiers;
        TextField* reached;
    } cases[] = {
        { "Tab", 0, second },
        { "Shift+Tab wraps back to the last", ShiftModifiers, third },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts are restored for each row, because typing in the previous one replaced one of
        // them.
        for (TextField* each : { second, third })
            each->setStringValue(String("Animals;Dog"), 0, false);
        focus();
        // The first field is left by both rows: forward lies the second, and backward the cycle
        // wraps to the third.
        field->keyDown(keyEvent("TAB", c.modifiers));
        ASSERT_EQ(root->firstResponder(), c.reached);
        // Typing checks the selection by its effect: with only a caret set, the old text would
        // remain next to the new.
        c.reached->insertText(typed("Sea"));
        EXPECT_EQ(std::string(c.reached->text().asCString()), "Sea") << "not SeaAnimals;Dog";
    }
    focus();
    field->insertBacktab();
    EXPECT_EQ(root->firstResponder(), third) << "Shift+Tab as the window's input gives it";

    second->setStringValue(String("kept"), 0, false);
    focus();
    field->editFlags = TextFieldTabOnReturn;
    field->insertNewLine();
    ASSERT_EQ(root->firstResponder(), second);
    EXPECT_EQ(second->selStart, 0);
    // The whole of "kept", four units.
    EXPECT_EQ(second->selEnd, 4) << "Return that moves on selects as Tab does";
}

TEST_F(TextFieldTest, LeavingTheFieldCollapsesTheSelectionAndCanHideAndReport)
{
    setText("a long enough text to scroll the field", 0, 0);
    focus();
    // First the selection is widened to the end, then the caret moves there, which scrolls the
    // 94-pixel area over the longer text.
    field->keyDown(keyEvent("S-DOWNARROW"));
    field->keyDown(keyEvent("DOWNARROW"));
    ASSERT_GT(field->scrollOffset.load(), 0);

    field->editFlags = TextFieldHideOnExit | TextFieldSendOnExit;
    TextField* other = TextField::createTextField(root, { 10, 40, 110, 60 }, &font, TextFieldSkinStandard, 8, nullptr);
    root->setFirstResponder(other);
    EXPECT_FALSE(field->isVisible());
    // Moving and selecting report nothing, so the single entry is the one for leaving.
    EXPECT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(selection(), std::make_pair(0, 0));
    // The field goes back to its beginning, so it shows the start of its text the next time it
    // appears.
    EXPECT_EQ(field->scrollOffset.load(), 0);
}

TEST_F(TextFieldTest, GainingTheFocusRemovesThePlaceholders)
{
    setText("Name Name here", 0, 0);
    field->autoRemoveStrings = { "Name", " here" };
    focus();
    // The strings are removed one after the other: "Name Name here" becomes " Name here", then "
    // Name".
    EXPECT_EQ(text(), " Name") << "only the first occurrence of each goes";
    // Two removals, but one report with the final text.
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value: Name" }));

    root->setFirstResponder(nullptr);
    reports.entries.clear();
    field->editFlags = TextFieldSendOnReturn;
    field->autoRemoveStrings = { "Name" };
    focus();
    EXPECT_EQ(text(), " ");
    // With reporting tied to Return, the removal changes the text without sending anything.
    EXPECT_TRUE(reports.entries.empty());
}

// A stand-in is never part of a value: whatever the caret, the first edit replaces it whole;
// leaving without an edit keeps it, and a text set over it ends it.
TEST_F(TextFieldTest, TheFirstEditReplacesAStandInWhole)
{
    const struct {
        const char* name;
        std::vector<const char*> keys;
        const char* expected;
    } cases[] = {
        { "typed at once", { "type:Oslo" }, "Oslo" },
        { "typed at the end", { "DOWNARROW", "type:xyz" }, "xyz" },
        { "typed in the middle", { "LEFTARROW", "RIGHTARROW", "RIGHTARROW", "type:x" }, "x" },
        { "deleted from the end", { "DOWNARROW", "BACKSPACE" }, "" },
        { "deleted forward from the start", { "UPARROW", "DELETE" }, "" },
        { "then edited as any text", { "DOWNARROW", "type:ab", "BACKSPACE", "type:c" }, "ac" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->setFirstResponder(nullptr);
        field->showStandIn(String("Bergen; Oslo <Multiple Values>"));
        reports.entries.clear();
        focus();
        EXPECT_EQ(selection(), std::make_pair(0, 30)) << "taken with the keyboard selected";
        EXPECT_TRUE(reports.entries.empty()) << "the focus changes nothing";
        for (const char* key : c.keys)
            press(*field, key);
        // Moving the caret first makes no difference: the first edit still replaces everything.
        // Later edits are ordinary ones: "ab", then "a", then "ac".
        EXPECT_EQ(text(), c.expected);
        EXPECT_FALSE(field->showsStandIn());
        for (const std::string& report : reports.entries)
            EXPECT_EQ(report.find("Oslo <"), std::string::npos) << "reported with the stand-in: " << report;
    }

    // Left without an edit, or with a composition only, it stays a stand-in. A click into it
    // selects it whole, as the focus does.
    root->setFirstResponder(nullptr);
    field->showStandIn(String("Bergen; Oslo <Multiple Values>"));
    focus();
    field->leftMouseDown(pointer(LeftMouseDown, 40));
    field->leftMouseUp(pointer(LeftMouseUp, 40));
    EXPECT_EQ(selection(), std::make_pair(0, 30));
    press(*field, "DOWNARROW");
    root->setFirstResponder(nullptr);
    EXPECT_TRUE(field->showsStandIn());
    EXPECT_EQ(text(), "Bergen; Oslo <Multiple Values>");
    // A composition takes its place as typing does.
    focus();
    field->setMarkedText(String("o"), 1, 0);
    field->insertText(String("\xc3\xb6"));
    EXPECT_EQ(text(), "\xc3\xb6");
    // A text set ends it: the next edit goes where the caret is.
    field->showStandIn(String("Bergen; Oslo <Multiple Values>"));
    field->setStringValue(String("Oslo"), 0, false);
    EXPECT_FALSE(field->showsStandIn());
    field->selectRange(4, 4);
    press(*field, "type:!");
    EXPECT_EQ(text(), "Oslo!");
}

TEST_F(TextFieldTest, CopyCutAndPasteGoThroughTheInternalClipboard)
{
    setText("hello world", 0, 5);
    // The commands used in these tests are -100 for copy, -101 for cut, -102 for paste and -103
    // for select all.
    field->handleMenuMessage(-100);
    Object* clip = Clipboard::currentClip(nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->asString(), "hello");
    // The caller releases the object that currentClip() returns.
    clip->release();

    field->selectRange(5, 11);
    // Cuts " world", positions 5 to 11, which replaces "hello" as the clip; pasted at 0 it leaves
    // the caret after its six units.
    field->handleMenuMessage(-101);
    EXPECT_EQ(text(), "hello");
    field->selectRange(0, 0);
    field->handleMenuMessage(-102);
    EXPECT_EQ(text(), " worldhello");
    EXPECT_EQ(selection(), std::make_pair(6, 6));

    field->handleMenuMessage(-103);
    EXPECT_EQ(selection(), std::make_pair(0, 11));

    // A clip that is not text pastes nothing.
    Clipboard::setClip(new Data, ClipboardFromProgram);
    field->selectRange(0, 0);
    field->handleMenuMessage(-102);
    EXPECT_EQ(text(), " worldhello");
}

TEST_F(TextFieldTest, EditItemsAreEnabledByTheSelectionAndTheClip)
{
    // With only a caret there is nothing to copy or cut. The first three items start enabled and
    // the last disabled, so each expected state needs an actual change.
    setText("abc", 1, 1);
    MenuItem copy = menuItem(-100, true);
    MenuItem cut = menuItem(-101, true);
    MenuItem paste = menuItem(-102, true);
    MenuItem all = menuItem(-103, false);
    for (MenuItem* item : { &copy, &cut, &paste, &all })
        field->updateMenuItem(item);
    EXPECT_FALSE(copy.enabled);
    EXPECT_FALSE(cut.enabled);
    EXPECT_FALSE(paste.enabled) << "an empty clipboard has nothing to paste";
    EXPECT_TRUE(all.enabled);

    Clipboard::setClip(new String("x"), ClipboardFromProgram);
    // The items are reused in the disabled state the first round left them in, so updateMenuItem()
    // has to turn them on again.
    field->selectRange(0, 2);
    for (MenuItem* item : { &copy, &cut, &paste })
        field->updateMenuItem(item);
    EXPECT_TRUE(copy.enabled);
    EXPECT_TRUE(cut.enabled);
    EXPECT_TRUE(paste.enabled);
}

TEST_F(TextFieldTest, AReadOnlyFieldCopiesButNeverChanges)
{
    setText("fixed", 0, 5);
    field->editFlags = TextFieldReadOnly;
    focus();
    field->insertText(typed("x"));
    field->keyDown(keyEvent("BACKSPACE"));
    // On a read-only field cut does the copying half only.
    field->handleMenuMessage(-101);
    EXPECT_EQ(text(), "fixed");
    Object* clip = Clipboard::currentClip(nullptr);
    ASSERT_NE(clip, nullptr) << "cut still copies";
    EXPECT_EQ(clip->asString(), "fixed");
    clip->release();
    field->handleMenuMessage(-102);
    EXPECT_EQ(text(), "fixed");

    // The clipboard holds text at this point, so an editable field would enable the item.
    MenuItem paste = menuItem(-102, false);
    field->updateMenuItem(&paste);
    EXPECT_FALSE(paste.enabled) << "the paste item keeps its state";
    MenuItem cut = menuItem(-101, false);
    field->updateMenuItem(&cut);
    EXPECT_TRUE(cut.enabled);
    // The refused edits leave no empty steps in the history either.
    EXPECT_EQ(history->actionCount(), 0);
}

TEST_F(TextFieldTest, TheSavedFormKeepsEveryFieldValue)
{
    // The values are chosen to differ from those of a new field, so that one missing from the
    // saved form shows up. The second inset is left alone and is expected to read back as 1.
    field->insets[0] = 4;
    field->insets[3] = 5;
    field->scrollIntoViewOnFocus = true;
    field->skin = TextFieldSkinUnderlineOnly;
    field->editFlags = TextFieldSendOnExit | TextFieldHideOnExit;
    field->scrollOffset = 12;
    field->extraValue1 = 7;
    field->extraValue2 = 9;
    field->autoFillKey = "City";
    field->autoFillMenuOffset[0] = -2;
    field->autoFillMenuOffset[1] = 6;
    field->setStringValue("stored", 0, false);
    // Both formats have to carry the same set of values, so one that is added to the saved form
    // belongs in this list of checks too.
    for (StreamMode mode : { StreamModeBinary, StreamModeXML }) {
        SCOPED_TRACE(int(mode));
        TextField* copy = roundTrip<TextField>(field, mode);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), "stored");
        EXPECT_EQ(copy->insets[0], 4);
        EXPECT_EQ(copy->insets[1], 1);
        EXPECT_EQ(copy->insets[3], 5);
        EXPECT_TRUE(copy->scrollIntoViewOnFocus);
        EXPECT_EQ(copy->skin, TextFieldSkinUnderlineOnly);
        EXPECT_EQ(copy->editFlags, TextFieldSendOnExit | TextFieldHideOnExit);
        EXPECT_EQ(copy->scrollOffset.load(), 12);
        EXPECT_EQ(copy->extraValue1, 7);
        EXPECT_EQ(copy->extraValue2, 9);
        EXPECT_EQ(copy->autoFillKey, "City");
        EXPECT_EQ(copy->autoFillMenuOffset[0], -2);
        EXPECT_EQ(copy->autoFillMenuOffset[1], 6);
        deleteObject(copy);
    }

    // A clone is checked on two values only, one text and one number.
    auto* clone = static_cast<TextField*>(field->clone());
    EXPECT_EQ(clone->autoFillKey, "City");
    EXPECT_EQ(clone->extraValue2, 9);
    deleteObject(clone);
}

TEST_F(TextFieldTest, ASavedSearchFieldReadsBackAsATextFieldWithItsValues)
{
    // A search field sets insets and extra values of its own when constructed; the test changes
    // none of them before saving.
    auto* search = new SearchField;
    search->retain();
    TextField* copy = roundTrip<TextField>(search, StreamModeXML);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->typeAsString(), "textfield");
    // The type name alone could be inherited, so the cast confirms that a plain text field was
    // created.
    EXPECT_EQ(dynamic_cast<SearchField*>(copy), nullptr);
    // These are the search field's own values, so they came from the saved data and not from the
    // constructor of the text field.
    EXPECT_EQ(copy->insets[0], 20);
    EXPECT_EQ(copy->insets[2], 10);
    EXPECT_EQ(copy->extraValue1, 3);
    EXPECT_EQ(copy->extraValue2, 1);
    EXPECT_EQ(copy->autoFillMenuOffset[0], -8);
    deleteObject(copy);
    search->release();
}

TEST_F(TextFieldTest, ATemplateFieldReadsItsThirteenValues)
{
    // The template's values carry a type but no name, so they are recognised by their order. These
    // are the ones read before the field's own, among them the text.
    std::string controlFields = "<integer>0</integer>\n"
                                "<string></string>\n<string></string>\n<string></string>\n<string></string>\n"
                                "<integer>0</integer>\n<integer>0</integer>\n"
                                "<integer>1</integer>\n<string>placeholder</string>\n"
                                "<integer>1</integer>\n<integer>4</integer>\n";
    // The field's own part: four insets, six integers, a string and two more doubles, thirteen in
    // all. One left out or added would shift all that follow.
    std::string ownFields = "<double>3.0</double>\n<double>1.0</double>\n<double>3.0</double>\n<double>1.0</double>\n"
                            "<integer>0</integer>\n<integer>4</integer>\n<integer>0</integer>\n<integer>0</integer>\n"
                            "<integer>2</integer>\n<integer>2</integer>\n<string></string>\n"
                            "<double>0.0</double>\n<double>0.0</double>\n";
    TextField* read = readTemplate<TextField>(viewTemplate("textfield", controlFields + ownFields));
    ASSERT_NE(read, nullptr);
    // The text comes from the first part and the skin from the second, so together they show that
    // reading passes from one to the other at the right place.
    EXPECT_EQ(read->text(), "placeholder");
    EXPECT_EQ(read->skin, TextFieldSkinUnderlineOnly);
    EXPECT_EQ(read->extraValue1, 2);
    EXPECT_FALSE(read->tabStop());
    deleteObject(read);
}

} // namespace
