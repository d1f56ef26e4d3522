#include "TextFieldFixture.h"
#include "UILanguageScope.h"

#include "core/Preferences.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/MenuMessage.h"
#include "ui/PullDownMenu.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class TextFieldAutoFillTest : public TextFieldTestBase {
protected:
    void SetUp() override
    {
        TextFieldTestBase::SetUp();
        TextField::clearAutoFillDictionary();
        field->autoFillKey = "City";
    }

    void TearDown() override
    {
        TextFieldTestBase::TearDown();
        TextField::clearAutoFillDictionary();
    }

    // Oldest first, so that the list reads newest first.
    void record(std::initializer_list<const char*> values)
    {
        for (const char* value : values)
            TextField::addToAutoFillDictionary("City", value);
    }

    std::vector<std::string> list(const char* key = "City")
    {
        std::vector<std::string> out;
        for (const String& entry : TextField::autoFillList(key))
            out.push_back(entry.asCString());
        return out;
    }

    bool menuOpen() const
    {
        PullDownMenu* menu = field->autoFillMenuNoLock();
        return menu && menu->linked() && menu->isDown();
    }

    std::vector<std::pair<int, std::string>> offered() const
    {
        std::vector<std::pair<int, std::string>> out;
        for (const MenuItem& item : field->autoFillMenuNoLock()->items())
            out.push_back({ item.menuID, item.titles[0].asCString() });
        return out;
    }

    void choose(int index)
    {
        MenuMessage message;
        message.index = index;
        field->handle(&message);
    }
};

TEST_F(TextFieldAutoFillTest, GainingTheFocusOffersTheListWithoutTheCurrentText)
{
    record({ "a", "b", "c" });
    setText("b", 0, 0);
    focus();
    ASSERT_TRUE(menuOpen());
    EXPECT_EQ(offered(), (std::vector<std::pair<int, std::string>> { { 0, "c" }, { 2, "a" } }));
    EXPECT_EQ(field->autoFillMenuNoLock()->superView(), root) << "in front of every view of the window";
    Rectangle frame = field->autoFillMenuNoLock()->frame();
    EXPECT_EQ(frame.left, 110);
    EXPECT_EQ(frame.top, 26);
}

TEST_F(TextFieldAutoFillTest, LeavingRecordsAChangedTextOnly)
{
    record({ "a", "b", "c" });
    setText("b", 0, 0);
    focus();
    root->setFirstResponder(nullptr);
    EXPECT_EQ(list(), (std::vector<std::string> { "c", "b", "a" })) << "an unchanged text does not move";
    EXPECT_FALSE(menuOpen());

    focus();
    field->selectAll();
    field->insertText(typed("d"));
    root->setFirstResponder(nullptr);
    EXPECT_EQ(list(), (std::vector<std::string> { "d", "c", "b", "a" }));
}

TEST_F(TextFieldAutoFillTest, ListsKeepTenDifferentEntriesNewestFirst)
{
    record({ "1", "2", "3", "4", "5" });
    TextField::addToAutoFillDictionary("City", "2");
    EXPECT_EQ(list(), (std::vector<std::string> { "2", "5", "4", "3", "1" }));
    record({ "6", "7", "8", "9", "10", "11" });
    std::vector<std::string> entries = list();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), "11");
    EXPECT_EQ(entries.back(), "3") << "the oldest went";
    TextField::addToAutoFillDictionary("City", "");
    EXPECT_EQ(list().size(), 10u) << "an empty value is not recorded";
}

TEST_F(TextFieldAutoFillTest, LongEntriesAreShortenedInTheMenuOnly)
{
    std::string entry(60, 'x');
    entry.replace(50, 10, "0123456789");
    TextField::addToAutoFillDictionary("City", entry.c_str());
    focus();
    ASSERT_TRUE(menuOpen());
    EXPECT_EQ(offered()[0].second, std::string(50, 'x') + "...");
    choose(0);
    EXPECT_EQ(text(), entry);
    EXPECT_EQ(reports.entries.back(), "value:" + entry);
    EXPECT_EQ(history->actionCount(), 1) << "a choice is undoable";
}

TEST_F(TextFieldAutoFillTest, ReadOnlyFieldsAndFieldsWithoutKeyOfferAndRecordNothing)
{
    record({ "a" });
    field->editFlags = TextFieldReadOnly;
    focus();
    EXPECT_FALSE(menuOpen());
    root->setFirstResponder(nullptr);

    field->editFlags = 0;
    field->autoFillKey = "";
    focus();
    EXPECT_FALSE(menuOpen());
    field->insertText(typed("new"));
    root->setFirstResponder(nullptr);
    EXPECT_EQ(list(), (std::vector<std::string> { "a" }));
}

TEST_F(TextFieldAutoFillTest, TypingClosesTheMenuAndEmptyingTheFieldOpensIt)
{
    record({ "a", "b" });
    focus();
    ASSERT_TRUE(menuOpen());
    field->insertText(typed("q"));
    EXPECT_FALSE(menuOpen());
    field->keyDown(keyEvent("BACKSPACE"));
    ASSERT_TRUE(menuOpen());
    EXPECT_EQ(offered().size(), 2u);
}

TEST_F(TextFieldAutoFillTest, ThePreferenceReadsBackIntoTheSameLists)
{
    UILanguageScope preferences;
    record({ "a", "b", "c" });
    TextField::addToAutoFillDictionary("Country", "x");
    TextField::addToAutoFillDictionary("Country", "y");
    TextField::addToAutoFillDictionary("Country", "z");
    TextField::saveToPrefsAutofillDictionary();
    TextField::clearAutoFillDictionary();

    TextField::loadFromPrefsAutofillDictionary();
    EXPECT_EQ(list(), (std::vector<std::string> { "c", "b", "a" }));
    EXPECT_EQ(list("Country"), (std::vector<std::string> { "z", "y", "x" }));
    EXPECT_FALSE(autoFillDictionaryDirty);

    // Not written again before a change.
    Preferences::setObject("TextFieldAutoFillDictionary", new Dictionary);
    TextField::saveToPrefsAutofillDictionary();
    Object* stored = Preferences::object("TextFieldAutoFillDictionary");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(static_cast<Dictionary*>(stored)->getMapAndLock().size(), 0u);
    static_cast<Dictionary*>(stored)->unlock();
    stored->release();
}

TEST_F(TextFieldAutoFillTest, AStoredValueThatIsNoListIsSkippedAndListsKeepTenTextsWithoutRepeats)
{
    UILanguageScope preferences;
    auto* stored = new Dictionary;
    stored->setObject("Broken", new String("not a list"));
    auto* good = new List;
    good->add(new String("kept"));
    good->add(new Dictionary);
    stored->setObject("Good", good);
    // A list longer than the field keeps, with repeats and an empty text.
    auto* edited = new List;
    for (const char* text : { "1", "2", "1", "", "3", "4", "5", "6", "7", "8", "9", "10", "11" })
        edited->add(new String(text));
    stored->setObject("Edited", edited);
    Preferences::setObject("TextFieldAutoFillDictionary", stored);
    TextField::loadFromPrefsAutofillDictionary();
    EXPECT_TRUE(list("Broken").empty());
    EXPECT_EQ(list("Good"), (std::vector<std::string> { "kept" }));
    ASSERT_EQ(TextField::autoFillListSize, 10);
    EXPECT_EQ(list("Edited"), (std::vector<std::string> { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));
}

} // namespace
