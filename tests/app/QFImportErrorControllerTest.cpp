/*
 * Checks the row text made from a path, and a dialog built over the server's shared list of failed
 * media. The test fills that list under its lock before it builds the dialog, and empties it at
 * the end so that later tests do not find the two paths.
 */
#include "app/QFImportErrorController.h"

#include "media/MediaServer.h"
#include "ui/ListView.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ImportErrorRowText, NameThenTheWholePathInParentheses)
{
    struct Case {
        const char* path;
        const char* row;
    };
    const Case cases[] = {
        { "/Volumes/Photos/IMG_1.jpg", "IMG_1.jpg      (/Volumes/Photos/IMG_1.jpg )" },
        { "IMG_2.jpg", "IMG_2.jpg      (IMG_2.jpg )" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QFImportErrorController::rowText(String(c.path)).asCString(), c.row);
}

TEST(ImportErrorDialog, ListsEveryFailedFileAllSelected)
{
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia = { String("/crashed/a.jpg"), String("/crashed/b.jpg") };
    MediaServer::introspectFailledMediaLock.unlock();

    auto* dialog = new QFImportErrorController(nullptr, { 60, 230, 710, 467 });
    dialog->retain();
    EXPECT_EQ(dialog->nObjects(dialog->fileList), 2);
    Object* row = dialog->object(dialog->fileList, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->asString().asCString(), "b.jpg      (/crashed/b.jpg )");
    // The row comes with a count that the caller gives back.
    row->release();
    // One past the last row gives null.
    EXPECT_EQ(dialog->object(dialog->fileList, 2), nullptr);
    EXPECT_EQ(dialog->fileList->nSelected(), 2);

    dialog->fileList->setColumnListSource(nullptr);
    dialog->release();
    MediaServer::introspectFailledMediaLock.lock();
    MediaServer::introspectFailledMedia.clear();
    MediaServer::introspectFailledMediaLock.unlock();
}
