#include "BatchTestSupport.h"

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
        ASSERT_TRUE(eventually([&] { return rename->hasExited(); }));
    }
    void TearDown() override
    {
        for (MBRenameFile* rename : renames)
            rename->release();
        BatchTest::TearDown();
    }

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
    EXPECT_EQ(MediaServer::server()->urlToID(String(renamed.c_str()), false), photoID);
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBRenameFileTest, ANameThatIsTakenOrLeavesTheFolderRenamesNothingAndIsReported)
{
    const char* refused[] = { "taken", "../escape", "sub/name", "", ".", "..", "/tmp/elsewhere" };
    std::string photo = file("photo.jpg", "photo");
    file("taken.jpg", "other");
    folder("sub");
    MediaBrowserFile* photoItem = item(photo);
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        renameTo(dialogFor(photo), name);

        EXPECT_EQ(contentsOf(photo), "photo");
        EXPECT_EQ(contentsOf(files / "taken.jpg"), "other");
        EXPECT_EQ(photoItem->url(), String(photo.c_str()));
        EXPECT_EQ(reported(), (std::vector<std::string> { photo }));
        root->deleteAllSubViews();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), { }), 3);
    EXPECT_TRUE(std::filesystem::is_empty(files / "sub"));
}

TEST_F(MBRenameFileTest, TheNameTheFileHasIsNoFailure)
{
    std::string photo = file("photo.jpg", "photo");
    file("photo.xmp", "<xmp/>");
    MediaBrowserFile* photoItem = item(photo);
    int photoID = photoItem->urlID();
    renameTo(dialogFor(photo), "photo");

    EXPECT_EQ(contentsOf(photo), "photo");
    EXPECT_EQ(contentsOf(files / "photo.xmp"), "<xmp/>");
    EXPECT_EQ(photoItem->url(), String(photo.c_str()));
    EXPECT_EQ(MediaServer::server()->urlToID(String(photo.c_str()), false), photoID);
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBRenameFileTest, AnImageSequenceFolderIsRenamedAndKeepsItsMarker)
{
    std::string sequence = folder("shots.v1");
    file("shots.v1/frame1.png", "1");
    std::string catalogPath = sequence + "/(* IMAGE SEQUENCE)";
    MediaBrowserFile* sequenceItem = item(catalogPath);
    MBRenameFile* rename = dialogFor(catalogPath);
    EXPECT_EQ(rename->nameField->stringValue(0), String("shots"));

    renameTo(rename, "take");

    EXPECT_EQ(contentsOf(files / "take.v1/frame1.png"), "1");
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
    EXPECT_EQ(rename->retainCount(), 1);
}
