// A copy's or a move's report says why each file stayed: its name taken at the destination, or
// the program still using it, which only the standard output used to hear of.

#include "BatchTestSupport.h"
#include "media/BusyService.h"

#include "batch/FileFailureReasons.h"
#include "batch/MBBatchCopy.h"
#include "batch/MBBatchMove.h"

using namespace orvel;

namespace {

class FileFailureReasonsTest : public BatchTest {
protected:
    MBBatchMove* moveJob(std::vector<MediaBrowserFile*> items)
    {
        return new MBBatchMove(root, catalogue, listOf(std::move(items)));
    }
    static std::string row(const std::string& path, const String& reason)
    {
        std::string name = std::filesystem::path(path).filename().string();
        return name + ": " + reason.asCString() + "      (" + path + " )";
    }
};

} // namespace

// A file and a sidecar whose names the destination holds already, and a file that is gone: a
// copy and a move list the first two with the reason and the third without one.
TEST_F(FileFailureReasonsTest, EachFileThatStaysSaysWhy)
{
    using Job = std::function<MBBatchJob*(List&)>;
    const std::pair<const char*, Job> jobs[] = {
        { "copy", [&](List& items) { return new MBBatchCopy(root, catalogue, items); } },
        { "move", [&](List& items) { return new MBBatchMove(root, catalogue, items); } },
    };
    for (const auto& [name, job] : jobs) {
        SCOPED_TRACE(name);
        std::string out = folder(std::string(name) + "/out");
        std::string clash = file(std::string(name) + "/clash.jpg", "mine");
        file(std::string(name) + "/out/clash.jpg", "theirs");
        std::string photo = file(std::string(name) + "/photo.jpg", "photo");
        std::string sidecar = file(std::string(name) + "/photo.xmp", "<mine/>");
        file(std::string(name) + "/out/photo.xmp", "<theirs/>");
        std::string gone = files / "gone.jpg";

        run(job(listOf({ item(clash), item(photo), item(gone) })), out);

        EXPECT_EQ(reportRows(), (std::vector<std::string> { row(clash, FileFailureReasons::nameTaken()),
                                    row(sidecar, FileFailureReasons::nameTaken()), "gone.jpg      (" + gone + " )" }));
        EXPECT_EQ(contentsOf(out + "/clash.jpg"), "theirs");
        EXPECT_EQ(contentsOf(out + "/photo.jpg"), "photo");
        EXPECT_EQ(contentsOf(out + "/photo.xmp"), "<theirs/>");
        EXPECT_EQ(contentsOf(sidecar), "<mine/>");
        root->deleteAllSubViews();
    }
}

TEST_F(FileFailureReasonsTest, AFileTheProgramStillUsesStaysAndTheReportSaysSo)
{
    auto* busy = new BusyService("Busy", ".jpg", MediaTypeImage);
    MediaServer::server()->launchService(busy);
    MediaServer::server()->mediaReleaseSeconds = 0.2;
    std::string photo = file("busy.jpg", "pixels");
    MediaBrowserFile* entry = item(photo);
    Media* media = MediaServer::server()->getMedia(String(photo.c_str()), 0);
    ASSERT_NE(media, nullptr);
    media->loadState = MediaLoaded;
    media->release();

    std::string out = folder("out");
    run(moveJob({ entry }), out);
    EXPECT_EQ(reportRows(), std::vector<std::string> { row(photo, FileFailureReasons::stillInUse()) });
    EXPECT_EQ(contentsOf(photo), "pixels");
    EXPECT_FALSE(std::filesystem::exists(out + "/busy.jpg"));
    busy->letGo();
}

TEST(FileFailureReasonTextsTest, AreFilled)
{
    for (const String& reason :
        { FileFailureReasons::nameTaken(), FileFailureReasons::stillInUse(), FileFailureReasons::sidecarStayed() })
        EXPECT_FALSE(reason.isEmpty());
}
