/*
 * Opens the delete dialog for a catalogue kept in a temporary home folder and checks its wording,
 * its keys and what each button does to the library list, the undo actions and the panel. The
 * dialog is driven by handing handle() a ControlMessage that names the pressed button. SetUp and
 * TearDown build and take down the global library, preferences and view state around each test.
 */
#include "core/Preferences.h"
#include "browser/ConfirmDeleteCatalogue.h"
#include "browser/MBCatalogController.h"
#include "catalog/MBLibraryLoaderThread.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/UndoManager.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationNames.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct CountingPanel : MBCatalogController {
    void notifyCatalogErased() override { ++erasures; }
    int erasures { 0 };
};

// Looks at the content view's direct children and stops at the first one with the tag. The result
// is null when that view is no Button or when no view has the tag.
Button* buttonTagged(FloatingView* dialog, int tag)
{
    for (View* view : dialog->contentView->subViews()) {
        if (view->tag() == tag)
            return dynamic_cast<Button*>(view);
    }
    return nullptr;
}

std::vector<std::string> listNames()
{
    std::vector<std::string> names;
    for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
        names.push_back(catalogue->asString().asCString());
    return names;
}

class ConfirmDeleteCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both variables point into the temporary folder before anything below is initialised, so
        // that paths derived from them stay out of the user's own home.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        MediaBrowserLibrary::initWithLibraryDirectory(String((home / "Catalogs").c_str()), false, String((home / "legacy").c_str()));
        trips = MediaBrowserLibrary::addLibrary();
        MediaBrowserLibrary::setLibraryName(trips, "Trips");
        UndoManager::setCurrentUndoManager(new UndoManager);
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
    }
    void TearDown() override
    {
        // The dialog is the root's first responder while open, so that link is cut before the
        // subviews go.
        root->setFirstResponder(nullptr);
        root->deleteAllSubViews();
        root->release();
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
        // home is a member and outlives TearDown, so its folder is still there for loads that
        // finish here.
        MBLibraryLoaderThread::waitForActiveLoads();
        MediaBrowserLibrary::setLibrariesPath(String());
        Preferences::cleanup();
    }
    TemporaryFolder home;
    MediaBrowserLibrary* trips { nullptr };
    RootView* root { nullptr };
    CountingPanel panel;
};

TEST_F(ConfirmDeleteCatalogueTest, NamesTheCatalogueInItsQuestion)
{
    auto* dialog = new ConfirmDeleteCatalogue(root, trips, &panel);
    ASSERT_EQ(dialog->superView(), root);
    auto* question = dynamic_cast<Caption*>(dialog->contentView->subViews().front());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(std::string(question->caption().asCString()), "Do you really want to delete the catalog \"Trips\" ?");
    // No default: Return alone must not move the files to the trash. Escape cancels, and the
    // keys answer the dialog, not the panel behind.
    EXPECT_EQ(dialog->defaultButton(), nullptr);
    EXPECT_EQ(dialog->focusedButton(), nullptr);
    ASSERT_NE(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->cancelButton()->tag(), ConfirmDeleteCatalogue::cancelTag);
    EXPECT_EQ(root->firstResponder(), dialog);
}

TEST_F(ConfirmDeleteCatalogueTest, OnlyDeleteErasesTheCatalogueAndItsEdits)
{
    struct Case {
        int tag;
        bool erased;
    };
    // Delete comes last because it takes away trips, which the earlier cases still need listed.
    // Tag 7 stands for a button that is not the dialog's: it must change nothing and leave the
    // dialog open.
    for (Case c : { Case { ConfirmDeleteCatalogue::cancelTag, false }, Case { 7, false }, Case { ConfirmDeleteCatalogue::deleteTag, true } }) {
        SCOPED_TRACE(c.tag);
        // Gives the undo manager something to lose, so that a count of 0 after the delete proves
        // the actions were cleared.
        UndoManager::addAction("_MediaLibrary_", "Drop", 6, nullptr, nullptr);
        UndoManager* undo = UndoManager::currentUndoManager();
        int actionsBefore = undo->actionCount();
        auto* dialog = new ConfirmDeleteCatalogue(root, trips, &panel);
        auto* other = new Button;
        other->setTag(c.tag);
        Button* pressed = c.tag == 7 ? other : buttonTagged(dialog, c.tag);
        ControlMessage report(ControlValueChanged, pressed);
        dialog->handle(&report);
        auto names = listNames();
        bool listed = std::find(names.begin(), names.end(), "Trips") != names.end();
        EXPECT_EQ(listed, !c.erased);
        EXPECT_EQ(panel.erasures, c.erased ? 1 : 0);
        EXPECT_EQ(undo->actionCount(), c.erased ? 0 : actionsBefore);
        EXPECT_EQ(dialog->superView() == root, c.tag == 7);
        undo->release();
        other->release();
        // The next case opens a dialog of its own, so the one the foreign button left open is
        // closed here.
        if (c.tag == 7)
            dialog->close();
    }
}

} // namespace
