/*
 * Tests the dialog that renames a single catalogue item, through its field and buttons and by
 * calling the rename step directly. A name is checked twice. Pressing the button checks it while
 * the dialog is open, and a refusal there leaves the dialog up with a quick message. renameNow
 * checks it again when the file is to be moved, and a failure there goes to the report. The tests
 * look at file contents, the sidecar, the item's path and its id, so that a rename that is only
 * half done would show.
 */
#include "BatchTestSupport.h"

#include "batch/FileFailureReasons.h"
#include "batch/MBRenameFile.h"
#include "ui/Button.h"
#include "ui/TextField.h"

using namespace orvel;

namespace {

class MBRenameFileTest : public BatchTest {
protected:
    // The dialog for the item, held by the test as well.
    MBRenameFile* dialogFor(const std::string& catalogPath)
    {
        // The test keeps its own reference to the dialog, because it still asks about the view and
        // the thread after the dialog has closed. TearDown gives it back.
        auto* rename = new MBRenameFile(catalogue, String(catalogPath.c_str()), root);
        rename->retain();
        renames.push_back(rename);
        return rename;
    }
    // Confirmed with the Rename button, or with Return in the field.
    void renameTo(MBRenameFile* rename, const std::string& name, bool withReturn = false)
    {
        rename->nameField->setStringValue(String(name.c_str()), 0, false);
        if (withReturn)
            rename->nameField->insertNewLine();
        else
            press(rename->renameButton);
        // The rename runs on the dialog's thread, so nothing on disk may be checked before it has
        // exited. This suits only names that are accepted: a refused one starts no thread, and the
        // wait would fail.
        ASSERT_TRUE(eventually([&] { return rename->hasExited(); }));
    }
    void TearDown() override
    {
        // Our references go first, while what the base fixture set up is still there.
        for (MBRenameFile* rename : renames)
            rename->release();
        BatchTest::TearDown();
    }

    // Holds one reference for each entry, taken in dialogFor.
    std::vector<MBRenameFile*> renames;
};

} // namespace

TEST_F(MBRenameFileTest, TheFileGetsTheNewNameWithItsExtensionAndSidecarAndKeepsItsId)
{
    std::string photo = file("IMG_0001.JPG", "photo");
    file("IMG_0001.xmp", "<xmp/>");
    MediaBrowserFile* photoItem = item(photo);
    int photoID = photoItem->urlID();
    MBRenameFile* rename = dialogFor(photo);
    // The field offers the name without its extension. The extension is added back on renaming, so
    // "Holiday" becomes "Holiday.JPG" with its case kept.
    EXPECT_EQ(rename->nameField->stringValue(0), String("IMG_0001"));
    EXPECT_TRUE(rename->dialogView()->isVisible());

    // Return in the field renames as the button does.
    renameTo(rename, "Holiday", true);

    std::string renamed = files / "Holiday.JPG";
    EXPECT_FALSE(rename->dialogView()->isVisible());
    EXPECT_EQ(contentsOf(renamed), "photo");
    EXPECT_EQ(contentsOf(files / "Holiday.xmp"), "<xmp/>");
    EXPECT_FALSE(std::filesystem::exists(photo));
    EXPECT_EQ(photoItem->url(), String(renamed.c_str()));
    // The id found under the new path is the old one: the entry was moved, not removed and added
    // anew.
    EXPECT_EQ(MediaServer::server()->urlToID(String(renamed.c_str()), false), photoID);
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBRenameFileTest, ABadOrTakenNameIsRefusedWhileTheDialogStaysOpenWithTheReason)
{
    // Has to be built with a length of 3, since a C string would end after "a".
    const uint16_t zero[] = { 'a', 0, 'b' };
    const std::string slash = "A file name cannot hold \"/\".";
    struct Case {
        String name;
        std::string message;
    } cases[] = {
        { "taken", "\"taken.jpg\" is taken in its folder." },
        // The movie's sidecar: the photo would read it and leave its own behind.
        { "clip", "\"clip.xmp\" is taken in its folder." },
        { "../escape", slash },
        { "sub/name", slash },
        { "/tmp/elsewhere", slash },
        { "", "The new name is empty." },
        // Typed alone, not as "..jpg" once the extension is added.
        { ".", "\".\" and \"..\" are no file names." },
        { "..", "\".\" and \"..\" are no file names." },
        { String(zero, 3), "A file name cannot hold a zero character." },
        // 252 bytes ("é" counts two) and ".jpg" pass the longest name, 255 units do not.
        { String(("é" + std::string(250, 'n')).c_str()), "The new name is longer than 255 bytes." },
    };
    std::string photo = file("photo.jpg", "photo");
    file("taken.jpg", "other");
    // The photo has a sidecar of its own, so "clip" fails although clip.jpg is free: photo.xmp
    // would have to become clip.xmp, which belongs to the movie.
    file("photo.xmp", "<mine/>");
    file("clip.mov", "movie");
    file("clip.xmp", "<theirs/>");
    // Makes "sub/name" a path that could really be moved to, so only the check on the name can
    // refuse it.
    folder("sub");
    MediaBrowserFile* photoItem = item(photo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MBRenameFile* rename = dialogFor(photo);
        rename->nameField->setStringValue(c.name, 0, false);
        press(rename->renameButton);

        EXPECT_EQ(quickMessage(), c.message);
        EXPECT_TRUE(rename->dialogView()->isVisible());
        // Refused before the thread was started, so the checks below need no waiting.
        EXPECT_FALSE(rename->isRunning());
        EXPECT_EQ(contentsOf(photo), "photo");
        EXPECT_EQ(contentsOf(files / "taken.jpg"), "other");
        EXPECT_EQ(contentsOf(files / "photo.xmp"), "<mine/>");
        EXPECT_EQ(contentsOf(files / "clip.xmp"), "<theirs/>");
        EXPECT_EQ(photoItem->url(), String(photo.c_str()));
        EXPECT_TRUE(reported().empty());
        // Cancel still lets the dialog go.
        press(rename->cancelButton);
        // Clears what this case left in the window, so that the next message read is that of the
        // next case.
        root->deleteAllSubViews();
    }
    // The six are photo.jpg, photo.xmp, taken.jpg, clip.mov, clip.xmp and sub. No case added or
    // removed an entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), { }), 6);
    EXPECT_TRUE(std::filesystem::is_empty(files / "sub"));

    // Corrected in the open dialog, the name is taken up.
    MBRenameFile* rename = dialogFor(photo);
    rename->nameField->setStringValue("taken", 0, false);
    press(rename->renameButton);
    EXPECT_TRUE(rename->dialogView()->isVisible());
    // The same dialog object is used again: a refusal must leave it able to start its thread
    // later.
    renameTo(rename, "free");
    EXPECT_EQ(contentsOf(files / "free.jpg"), "photo");
    EXPECT_EQ(contentsOf(files / "free.xmp"), "<mine/>");
    EXPECT_EQ(photoItem->url(), String((files / "free.jpg").c_str()));
}

TEST_F(MBRenameFileTest, ANameTakenOnlyAfterTheDialogClosedRenamesNothingAndIsReported)
{
    std::string photo = file("photo.jpg", "photo");
    MediaBrowserFile* photoItem = item(photo);
    MBRenameFile* rename = dialogFor(photo);
    // The name is free when confirmed; another program takes it before the move.
    rename->nameField->setStringValue("late", 0, false);
    file("late.jpg", "other");
    // Called directly on the test's own thread, without the button, whose check would already have
    // refused the name. The rename itself meets the clash, and it is finished when the call
    // returns.
    rename->renameNow();
    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_EQ(contentsOf(files / "late.jpg"), "other");
    EXPECT_EQ(photoItem->url(), String(photo.c_str()));
    // The report lists the old path, which is still where the file is.
    EXPECT_EQ(reported(), (std::vector<std::string> { photo }));
    // A row is the file's name, the reason, six spaces and the full path in brackets with a space
    // before the closing one. The reason is taken from FileFailureReasons, so only the layout is
    // spelled out here.
    EXPECT_EQ(reportRows(), (std::vector<std::string> {
                                "photo.jpg: " + std::string(FileFailureReasons::nameTaken().asCString()) + "      (" + photo + " )" }));
    press(rename->cancelButton);
}

// A name that reaches the rename itself without the dialog's check (the thread reads the field
// again) renames nothing, and the report says what is wrong with it.
TEST_F(MBRenameFileTest, ABadNameAtTheRenameIsReportedWithWhatIsWrong)
{
    // These reasons are the same texts that the open dialog shows for such names.
    const struct {
        std::string typed;
        std::string reason;
    } cases[] = {
        { "a/b", "A file name cannot hold \"/\"." },
        { "", "The new name is empty." },
        { "..", "\".\" and \"..\" are no file names." },
        { std::string(300, 'n'), "The new name is longer than 255 bytes." },
    };
    std::string photo = file("photo.jpg", "photo");
    MediaBrowserFile* photoItem = item(photo);
    for (const auto& example : cases) {
        SCOPED_TRACE(example.typed);
        MBRenameFile* rename = dialogFor(photo);
        rename->nameField->setStringValue(String(example.typed.c_str()), 0, false);
        rename->renameNow();
        EXPECT_EQ(contentsOf(photo), "photo");
        EXPECT_EQ(photoItem->url(), String(photo.c_str()));
        // Exactly one row is expected, so a reason that was missing or given twice would fail
        // here.
        EXPECT_EQ(reportRows(), (std::vector<std::string> { "photo.jpg: " + example.reason + "      (" + photo + " )" }));
        press(rename->cancelButton);
        // The next pass expects a report with its own row only, so this one's views have to go.
        root->deleteAllSubViews();
    }
    // Only photo.jpg is left in the folder: no pass made a copy or a file under the typed name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
}

TEST_F(MBRenameFileTest, TheNameTheFileHasIsNoFailure)
{
    std::string photo = file("photo.jpg", "photo");
    file("photo.xmp", "<xmp/>");
    MediaBrowserFile* photoItem = item(photo);
    int photoID = photoItem->urlID();
    // Both photo.jpg and photo.xmp exist already, but they are the item's own files and must not
    // count as taken. Going through the button covers the dialog's check as well as the rename.
    renameTo(dialogFor(photo), "photo");

    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_EQ(contentsOf(files / "photo.xmp"), "<xmp/>");
    EXPECT_EQ(photoItem->url(), String(photo.c_str()));
    EXPECT_EQ(MediaServer::server()->urlToID(String(photo.c_str()), false), photoID);
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBRenameFileTest, AnImageSequenceFolderIsRenamedAndKeepsItsMarker)
{
    // The dot in the folder's name is treated like that of a file: the field shows "shots", and
    // ".v1" is kept as the extension, so "take" gives "take.v1".
    std::string sequence = folder("shots.v1");
    file("shots.v1/frame1.png", "1");
    std::string catalogPath = sequence + "/(* IMAGE SEQUENCE)";
    MediaBrowserFile* sequenceItem = item(catalogPath);
    MBRenameFile* rename = dialogFor(catalogPath);
    EXPECT_EQ(rename->nameField->stringValue(0), String("shots"));

    renameTo(rename, "take");

    EXPECT_EQ(contentsOf(files / "take.v1/frame1.png"), "1");
    // Only the folder part of the catalogue path changes; without the marker at its end the item
    // would no longer be listed as a sequence.
    EXPECT_EQ(sequenceItem->url(), String((files / "take.v1/(* IMAGE SEQUENCE)").c_str()));
}

TEST_F(MBRenameFileTest, CancelLeavesTheFileAsItWas)
{
    std::string photo = file("photo");
    MBRenameFile* rename = dialogFor(photo);
    rename->nameField->setStringValue("other", 0, false);
    press(rename->cancelButton);

    EXPECT_FALSE(rename->dialogView()->isVisible());
    EXPECT_FALSE(rename->isRunning());
    EXPECT_TRUE(std::filesystem::exists(photo));
    // The one reference left is the test's own from dialogFor, so a cancelled dialog is kept alive
    // by nothing else.
    EXPECT_EQ(rename->retainCount(), 1);
}
