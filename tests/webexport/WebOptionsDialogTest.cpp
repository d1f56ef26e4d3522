/*
 * Drives the two shared option dialogs by handing them control messages directly, then checks what
 * reached the group, the clip and the library's dirty flag. The fixture supplies the library, a
 * grid whose selection a test sets, and a root view to show the dialogs in. Since the dialogs are
 * shared instances that outlast a test, teardown hides them and detaches their windows before it
 * lets go of the root.
 */
#include "WebExportTestSupport.h"

#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLClipOptions.h"
#include "webexport/MBHTMLGroupOptions.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Answers with whatever the test puts in `selected`, ignoring the flag passed to gridFiles; there
// is no current catalogue and no selected group.
class GridSelection : public GallerySources {
public:
    MediaBrowserLibrary* currentCatalogue() override { return nullptr; }
    std::vector<MediaBrowserGroup*> selectedGroups() override { return {}; }
    std::vector<MediaBrowserFile*> gridFiles(bool) override { return selected; }
    std::vector<MediaBrowserFile*> selected;
};

// Reports a changed value as the control would, but straight to the dialog. The message lives on
// the stack, so it exists only for the duration of handle().
void press(WebOptionsDialog* dialog, Control* control)
{
    ControlMessage report(ControlValueChanged, control);
    dialog->handle(&report);
}

class WebOptionsDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        // The fixture holds its own reference through a raw pointer; the matching release is the
        // last step of TearDown.
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
    }
    void TearDown() override
    {
        for (WebOptionsDialog* dialog :
            { static_cast<WebOptionsDialog*>(MBHTMLGroupOptions::sharedController()),
                static_cast<WebOptionsDialog*>(MBHTMLClipOptions::sharedController()) }) {
            dialog->hide();
            dialog->window()->unlink();
        }
        root->release();
    }

    WebExportFixture f;
    GridSelection grid;
    RootView* root { nullptr };
};

} // namespace

TEST_F(WebOptionsDialogTest, GroupNameAndImageAreStoredInTheCatalogue)
{
    MediaBrowserFile* movie = f.item(1, 0, "/p/clip.mov");
    MediaBrowserFile* photo = f.item(2, 2, "/p/photo.jpg");
    MediaBrowserGroup* trip = f.group("Trip", { movie, photo });
    MBHTMLGroupOptions* dialog = MBHTMLGroupOptions::sharedController();
    EXPECT_EQ(dialog, MBHTMLGroupOptions::sharedController());

    // Nothing held yet: controls do nothing.
    grid.selected = { photo };
    press(dialog, dialog->setCurrentClip);
    EXPECT_EQ(trip->altImage, -1);

    dialog->showFor(&grid, f.library, trip, root);
    EXPECT_TRUE(dialog->window()->isVisible());
    EXPECT_EQ(dialog->window()->frame().left, 60);
    EXPECT_EQ(dialog->groupName->caption(), "Trip");

    dialog->altName->setStringValue(String(""), 0, false);
    press(dialog, dialog->altName);
    EXPECT_EQ(trip->altName, "");
    EXPECT_TRUE(f.library->isDirty());
    // The language marks are expected back verbatim: the dialog stores the text as typed and does
    // not split it.
    dialog->altName->setStringValue(String("[en]Day one[fr]Jour un"), 0, false);
    press(dialog, dialog->altName);
    EXPECT_EQ(trip->altName, "[en]Day one[fr]Jour un");

    // A movie is passed over: the first image is the group's picture.
    grid.selected = { movie, photo };
    press(dialog, dialog->setCurrentClip);
    EXPECT_EQ(trip->altImage, photo->urlID());
    // Cleared first, so that the dirty check below can only be met by removing the image.
    f.library->clearDirty();
    press(dialog, dialog->removeImage);
    EXPECT_EQ(trip->altImage, -1);
    EXPECT_TRUE(f.library->isDirty());

    press(dialog, dialog->closeButton);
    EXPECT_FALSE(dialog->window()->isVisible());
}

TEST_F(WebOptionsDialogTest, AClipLinksAtMostTenOtherPicturesOrMovies)
{
    MediaBrowserFile* clip = f.item(100, 2, "/p/clip.jpg");
    std::vector<MediaBrowserFile*> pictures;
    // Ids run from 1 to 15, clear of the clip's 100. Index 3 alone gets kind 1, the sound; the
    // rest are pictures of kind 2.
    for (int i = 0; i < 15; ++i)
        pictures.push_back(f.item(i + 1, i == 3 ? 1 : 2, "/p/" + std::to_string(i) + ".jpg"));
    MBHTMLClipOptions* dialog = MBHTMLClipOptions::sharedController();
    dialog->showFor(&grid, f.library, clip, root);
    EXPECT_EQ(dialog->clipName->caption(), "clip.jpg");

    // The clip itself and the sound are skipped and do not count.
    grid.selected = { clip };
    grid.selected.insert(grid.selected.end(), pictures.begin(), pictures.end());
    press(dialog, dialog->setCurrentClip);
    // Sixteen files are selected; without the clip and the sound 14 remain, and the first ten are
    // kept in grid order: indexes 0 to 2, then 4 to 10. Hence position 3 holds pictures[4] and the
    // last is pictures[10].
    ASSERT_EQ(clip->alternativeImages().size(), 10u);
    EXPECT_EQ(clip->alternativeImages().front(), pictures[0]->urlID());
    EXPECT_EQ(clip->alternativeImages()[3], pictures[4]->urlID());
    EXPECT_EQ(clip->alternativeImages().back(), pictures[10]->urlID());

    // Only sounds: the list empties, and the catalogue is modified.
    f.library->clearDirty();
    grid.selected = { pictures[3] };
    press(dialog, dialog->setCurrentClip);
    EXPECT_TRUE(clip->alternativeImages().empty());
    EXPECT_TRUE(f.library->isDirty());

    // The previous step emptied the list, so it is filled directly to give the button something to
    // remove.
    clip->setAlternativeImages({ 1, 2 });
    press(dialog, dialog->removeImage);
    EXPECT_TRUE(clip->alternativeImages().empty());
}
