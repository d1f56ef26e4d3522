/*
 * Checks how edits to a text field are grouped into undo steps: edits close together in time join
 * one step, while a pause or an undo starts another and losing focus discards them all. The tests
 * insert text or send a key, then compare the number of steps in the history and the text left in
 * the field. No test really waits, because the time of the last noted change is shifted instead.
 */
#include "TextFieldFixture.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class TextFieldUndoTest : public TextFieldTestBase {
protected:
    // As if the last change had been noted that long ago.
    void wait(double seconds) { field->lastUndoNoteTime -= seconds; }

    void type(const char* text)
    {
        field->insertText(typed(text));
    }
};

TEST_F(TextFieldUndoTest, SteadyTypingIsOneStepThatUndoAndRedoSwap)
{
    setText("x", 1, 1);
    focus();
    for (const char* letter : { "a", "b", "c" }) {
        type(letter);
        // A gap of 0.2 between letters keeps them in one step, while the 1.0 in the next test
        // splits them.
        wait(0.2);
    }
    EXPECT_EQ(text(), "xabc");
    EXPECT_EQ(history->actionCount(), 1);
    String name;
    EXPECT_TRUE(history->canUndo(&name));
    EXPECT_EQ(name, "Text Changes");

    history->undo();
    EXPECT_EQ(text(), "x");
    history->redo();
    EXPECT_EQ(text(), "xabc");
}

TEST_F(TextFieldUndoTest, APauseOpensANewStep)
{
    focus();
    type("a");
    type("b");
    wait(1.0);
    type("c");
    type("d");
    EXPECT_EQ(history->actionCount(), 2);
    history->undo();
    EXPECT_EQ(text(), "ab");
    history->undo();
    EXPECT_EQ(text(), "");
}

TEST_F(TextFieldUndoTest, LeavingTheFieldClearsItsSteps)
{
    focus();
    type("a");
    root->setFirstResponder(nullptr);
    EXPECT_EQ(history->actionCount(), 0);
    focus();
    EXPECT_FALSE(history->canUndo(nullptr));
}

TEST_F(TextFieldUndoTest, UndoReportsEvenWhenTheFieldReportsOnlyAtTheEnd)
{
    field->editFlags = TextFieldSendOnExit;
    focus();
    type("a");
    EXPECT_TRUE(reports.entries.empty());
    // Typing has reported nothing so far, so the one entry expected below can come only from the
    // undo.
    history->undo();
    EXPECT_EQ(reports.entries, (std::vector<std::string> { "value:" }));
}

TEST_F(TextFieldUndoTest, BackspaceAtTheStartStillNotesAStep)
{
    setText("abc", 0, 0);
    focus();
    field->keyDown(keyEvent("BACKSPACE"));
    // Nothing stands before the caret, so the text does not change, yet a step is counted, and
    // undoing it must leave "abc" as it was.
    EXPECT_EQ(history->actionCount(), 1);
    history->undo();
    EXPECT_EQ(text(), "abc");
}

TEST_F(TextFieldUndoTest, TypingRightAfterAnUndoIsAStepOfItsOwn)
{
    focus();
    type("ab");
    history->undo();
    // No wait comes between the undo and this letter, so closeness in time alone would not
    // separate the steps.
    type("z");
    EXPECT_EQ(text(), "z");
    EXPECT_FALSE(history->canRedo(nullptr)) << "a new change ends what could be redone";
    history->undo();
    EXPECT_EQ(text(), "");
}

TEST_F(TextFieldUndoTest, FieldsNeverShareAGroup)
{
    TextField* other = TextField::createTextField(root, { 10, 40, 110, 60 }, &font, TextFieldSkinStandard, 8, nullptr);
    EXPECT_NE(field->undoGroup(), other->undoGroup());
    EXPECT_TRUE(field->undoGroup().beginsWith("_TextField_"));
}

} // namespace
