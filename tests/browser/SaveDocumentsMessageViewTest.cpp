/*
 * Opens the dialog that asks about modified catalogues and checks which answer its buttons send.
 * The dialog reports to a listener, here a RecordingListener that turns each message into an
 * Answer holding its ID and the names of the catalogues sent along. Dialogs are opened in the
 * fixture's root view and stay there after answering, so TearDown removes them.
 */
#include "browser/SaveDocumentsMessageView.h"

#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Listener.h"
#include "core/Message.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/DialogButtons.h"
#include "ui/ListView.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>
#include <set>

using namespace orvel;

namespace {

// Holds copies of the names, so an answer can be checked after the message and its list are gone.
struct Answer {
    int id;
    std::vector<std::string> names;
};

class RecordingListener : public Listener {
public:
    void handle(Message* message) override
    {
        Answer answer { message->id(), {} };
        // The cast gives null for a missing sender as well as for one that is not a list, and the
        // names then stay empty. An empty list looks the same here, so the ID has to tell the
        // answers apart.
        if (auto* list = dynamic_cast<List*>(message->sender())) {
            for (int i = 0; i < list->length(); ++i)
                answer.names.push_back(list->objectAtPosNoRetain(i)->asString().asCString());
        }
        answers.push_back(answer);
    }
    std::vector<Answer> answers;
};

class SaveDocumentsMessageViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
        given = new List;
        given->retain();
    }
    void TearDown() override
    {
        // An open dialog is the root's first responder. It is cleared before the subviews are
        // deleted, so that the root does not keep a pointer to a deleted view.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        given->release();
    }
    // Adds the named catalogues to the given list before the dialog is made, since the dialog
    // takes its entries from the list when it opens.
    SaveDocumentsMessageView* open(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            auto* catalogue = new MediaBrowserLibrary;
            catalogue->setName(String(name));
            given->add(catalogue);
        }
        return new SaveDocumentsMessageView(root, "Quitting Quillframe...", *given, &listener);
    }
    void press(SaveDocumentsMessageView* dialog, int tag)
    {
        // A failed ASSERT leaves just this helper, not the test. The caller notices through its
        // own check that one answer arrived.
        Button* button = test::buttonTagged(dialog, tag);
        ASSERT_NE(button, nullptr) << tag;
        test::reportClick(dialog, button);
    }
    RootView* root { nullptr };
    List* given { nullptr };
    RecordingListener listener;
};

// With a single catalogue there is nothing to choose from: the caption names it, and both the list
// view and the button for saving the selection are absent.
TEST_F(SaveDocumentsMessageViewTest, OneCatalogueIsNamedAndSavedWithoutAList)
{
    SaveDocumentsMessageView* dialog = open({ "Trips" });
    auto* caption = dynamic_cast<Caption*>(dialog->contentView->subViews().front());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(std::string(caption->caption().asCString()),
        "The file \"Trips\" has been modified. Do you want to save changes ?");
    EXPECT_EQ(dialog->listView, nullptr);
    EXPECT_EQ(test::buttonTagged(dialog, SaveDocumentsMessageView::saveSelectedTag), nullptr);
    EXPECT_EQ(dialog->defaultButton(), test::buttonTagged(dialog, SaveDocumentsMessageView::saveTag));
    EXPECT_EQ(root->firstResponder(), dialog);

    // RETURN presses Save.
    Event key;
    key.key = "RETURN";
    // The key goes straight to the dialog, which turns it into a press of its default button.
    dialog->keyDown(key);
    ASSERT_EQ(listener.answers.size(), 1u);
    EXPECT_EQ(listener.answers[0].id, SaveDocumentsMessageView::saveAnswerID);
    EXPECT_EQ(listener.answers[0].names, (std::vector<std::string> { "Trips" }));
}

TEST_F(SaveDocumentsMessageViewTest, EachButtonSendsItsAnswer)
{
    using Names = std::vector<std::string>;
    struct Case {
        int tag;
        int id;
        Names names;
    };
    // Save sends the three catalogues whatever is selected, while the button for the selection
    // sends rows 0 and 2, A and C. Both use the same answer ID, so a listener learns what to save
    // from the list alone.
    const Case cases[] = {
        { SaveDocumentsMessageView::saveTag, SaveDocumentsMessageView::saveAnswerID, { "A", "B", "C" } },
        { SaveDocumentsMessageView::saveSelectedTag, SaveDocumentsMessageView::saveAnswerID, { "A", "C" } },
        { SaveDocumentsMessageView::dontSaveTag, SaveDocumentsMessageView::dontSaveAnswerID, {} },
        { SaveDocumentsMessageView::cancelTag, SaveDocumentsMessageView::cancelAnswerID, {} },
    };
    SaveDocumentsMessageView* dialog = open({ "A", "B", "C" });
    ASSERT_NE(dialog->listView, nullptr);
    EXPECT_EQ(dialog->nObjects(nullptr), 3);
    // The rows run from 0 to 2, so 3 is the first index past the end and gives null.
    EXPECT_EQ(dialog->object(nullptr, 3), nullptr);
    // Every row is selected when the dialog opens.
    EXPECT_EQ(dialog->listView->nSelected(), 3);
    // A catalogue modified later is not added.
    auto* late = new MediaBrowserLibrary;
    given->add(late);
    EXPECT_EQ(dialog->nObjects(nullptr), 3);
    // Selected once for the whole table: the same dialog answers the four presses, and the
    // selection must outlast them.
    dialog->listView->setMultiSelection(std::set<int> { 0, 2 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Cleared for each press, so that the count of one below belongs to this button.
        listener.answers.clear();
        press(dialog, c.tag);
        ASSERT_EQ(listener.answers.size(), 1u);
        EXPECT_EQ(listener.answers[0].id, c.id);
        EXPECT_EQ(listener.answers[0].names, c.names);
    }
    // The dialog never closes itself.
    EXPECT_EQ(dialog->superView(), root);
}

// The button answers even when no row is selected: the listener gets the save ID with no names,
// instead of no message.
TEST_F(SaveDocumentsMessageViewTest, SaveSelectedWithNothingSelectedSendsAnEmptyList)
{
    SaveDocumentsMessageView* dialog = open({ "A", "B" });
    dialog->listView->deselectAll();
    press(dialog, SaveDocumentsMessageView::saveSelectedTag);
    ASSERT_EQ(listener.answers.size(), 1u);
    EXPECT_EQ(listener.answers[0].id, SaveDocumentsMessageView::saveAnswerID);
    EXPECT_TRUE(listener.answers[0].names.empty());
}

} // namespace
