/*
 * Drives a copy job through its life on screen: the folder answer that starts or ends it, the
 * progress panel, the wait for an offline volume and the report at the end. The copying runs on a
 * worker thread, so the tests poll with eventually() for a prompt or for the end of the run before
 * they check the outcome. Tests that look at a job after it has left the view tree retain it
 * first. Every run must bring the catalogue's count of working threads back to zero.
 */
#include "BatchTestSupport.h"

#include "batch/MBBatchCopy.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ProgressBar.h"

using namespace orvel;

namespace {

// A volume of that name is never mounted, and its name sorts after any system volume label.
const std::string offlineVolume = "~QuillframeOffline";

class MBBatchJobTest : public BatchTest {
protected:
    // Short settle and poll times keep the volume wait brief; they must be set before the folder
    // answer starts the worker.
    MBBatchCopy* copyJob(std::vector<MediaBrowserFile*> items)
    {
        auto* job = new MBBatchCopy(root, catalogue, listOf(std::move(items)));
        job->volumeSettleSeconds = 0.01;
        job->volumePollSeconds = 0.005;
        return job;
    }

    // Starts a copy of one file on the system volume (30 bytes) and one on an offline volume
    // (70 bytes), and waits for the prompt that asks for the second.
    MBBatchCopy* startCopyWaitingForVolume()
    {
        onSystem = file("here.jpg");
        offline = "/mnt/" + offlineVolume + "/away.jpg";
        // The offline file comes first in the list on purpose: here.jpg can only be copied before
        // the prompt if the job puts the offline volume last.
        MBBatchCopy* job = copyJob({ item(offline, 70), item(onSystem, 30) });
        job->retain();
        held.push_back(job);
        answer(job, true, { String(out.c_str()) });
        // This is an EXPECT because ASSERT macros need a function that returns void. The caller
        // may therefore get a job without a prompt and has to check for null itself.
        EXPECT_TRUE(eventually([&] { return job->currentVolumePrompt() != nullptr; }));
        return job;
    }

    // Returns the texts of the captions directly inside the panel's content, in subview order.
    static std::vector<std::string> captionsOf(FloatingView* panel)
    {
        ReadLockHold hold(View::structLock());
        std::vector<std::string> texts;
        for (View* view : panel->contentView->subViews()) {
            if (auto* caption = dynamic_cast<Caption*>(view))
                texts.push_back(caption->caption().asCString());
        }
        return texts;
    }

    std::string out { folder("out") };
    std::string onSystem;
    std::string offline;
};

} // namespace

TEST_F(MBBatchJobTest, AFolderAnswerThatIsNotOneChosenFolderEndsTheJobSilently)
{
    struct Case {
        const char* name;
        bool ok;
        std::vector<String> paths;
    };
    // Two paths end the job even though both name the same folder: their number decides, not
    // whether they differ.
    const Case cases[] = {
        { "cancelled", false, { } },
        { "no folder", true, { } },
        { "two folders", true, { String(out.c_str()), String(out.c_str()) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MBBatchCopy* job = copyJob({ item(file("photo.jpg")) });
        job->retain();
        held.push_back(job);
        // Before the answer the job is already in the view tree but hidden.
        EXPECT_TRUE(inTree(job));
        EXPECT_FALSE(job->isVisible());

        answer(job, c.ok, c.paths);

        // These checks follow the answer without eventually(), so the job must already be gone
        // when answer() returns.
        EXPECT_FALSE(inTree(job));
        EXPECT_FALSE(job->workerRunning());
        EXPECT_EQ(catalogue->workingThreads(), 0);
        EXPECT_FALSE(std::filesystem::exists(out + "/photo.jpg"));
    }
}

TEST_F(MBBatchJobTest, AnOfflineVolumeIsAskedForAfterTheFilesOfTheOtherVolumes)
{
    MBBatchCopy* job = startCopyWaitingForVolume();
    FloatingMessageView* prompt = job->currentVolumePrompt();

    EXPECT_TRUE(job->isVisible());
    EXPECT_EQ(catalogue->workingThreads(), 1);
    EXPECT_TRUE(std::filesystem::exists(out + "/here.jpg"));
    // 30 of the 100 bytes are done: 30 / (70 + 30) = 0.3.
    EXPECT_NEAR(job->progressBar->doubleValue(0), 0.3, 1e-9);
    EXPECT_EQ(job->fileCaption->caption(), String(("away.jpg    " + offline).c_str()));
    EXPECT_EQ(prompt->rootView(), root);
    EXPECT_EQ(captionsOf(prompt), (std::vector<std::string> { "The file away.jpg cannot be open.",
                                      "Please connect the volume " + offlineVolume + "." }));

    // Retry does nothing of itself: the job keeps testing the volume.
    press(prompt->defaultButton());
    // The pause spans about ten polls of 0.005 seconds. Finding the same prompt afterwards shows
    // that a failed poll neither replaces nor closes it.
    Thread::sleep(0.05);
    EXPECT_EQ(job->currentVolumePrompt(), prompt);
    EXPECT_FALSE(job->aborted());

    // The job would go on waiting for the volume, so it is aborted and its worker awaited before
    // the test ends.
    press(job->abortButton);
    ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
}

TEST_F(MBBatchJobTest, EveryWayOutOfTheVolumeWaitEndsTheRunAndRestoresTheCount)
{
    struct Case {
        const char* name;
        std::function<void(MBBatchCopy*)> leave;
        // Tells whether the prompt is still in the view tree after the job has ended. Of these
        // three ways out, only Cancel on the prompt takes it away.
        bool promptStays;
    };
    const Case cases[] = {
        { "Abort", [](MBBatchCopy* job) { press(job->abortButton); }, true },
        { "Cancel on the prompt",
            [](MBBatchCopy* job) {
                FloatingMessageView* prompt = job->currentVolumePrompt();
                press(prompt->closeButton);
            },
            false },
        { "catalogue closing", [this](MBBatchCopy*) { abortWorkingThreadsFor = catalogue; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MBBatchCopy* job = startCopyWaitingForVolume();
        FloatingMessageView* prompt = job->currentVolumePrompt();
        ASSERT_NE(prompt, nullptr);
        // Cancel removes the prompt from the tree, so this reference keeps it valid for the
        // inTree() check below.
        prompt->retain();

        c.leave(job);

        ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
        // Cleared only after the worker has stopped, since the waiting job has to see the value to
        // end.
        abortWorkingThreadsFor = nullptr;
        EXPECT_EQ(catalogue->workingThreads(), 0);
        // A closing catalogue ends the run without having to mark the job as aborted. Wrapping the
        // literal in std::string compares the text and not the pointers.
        EXPECT_TRUE(job->aborted() || c.name == std::string("catalogue closing"));
        EXPECT_EQ(inTree(prompt), c.promptStays);
        // Undone items are not failures.
        EXPECT_TRUE(reported().empty());
        prompt->release();
        // Removes the prompts that stayed, so that the next case starts with an empty window.
        root->deleteAllSubViews();
        // The next case copies here.jpg again. A leftover would occupy the name, and the job would
        // list the file and break the check for an empty report.
        std::filesystem::remove(out + "/here.jpg");
    }
}

TEST_F(MBBatchJobTest, AZeroTotalShowsAFullBarAndAFailureOpensTheReport)
{
    std::string gone = files / "gone.jpg";
    // The only item has size 0, so the total is 0 and a plain done / total would be 0 / 0. The bar
    // has to read 1.0 instead.
    MBBatchCopy* job = copyJob({ item(gone, 0) });
    run(job, out);

    EXPECT_EQ(job->progressBar->doubleValue(0), 1.0);
    EXPECT_EQ(reported(), (std::vector<std::string> { gone }));
}

TEST_F(MBBatchJobTest, AJobOutsideAnyWindowDropsItsReport)
{
    // A plain View stands in for the window, so the tree has no root view. The missing file would
    // normally open a report; here the parent must end up with no subviews at all.
    auto* parent = new View;
    parent->retain();
    parent->setFrame({ 0, 0, 800, 600 });
    std::string gone = files / "gone.jpg";
    auto* job = new MBBatchCopy(parent, catalogue, listOf({ item(gone) }));
    job->retain();
    held.push_back(job);
    answer(job, true, { String(out.c_str()) });
    ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));

    ReadLockHold hold(View::structLock());
    EXPECT_TRUE(parent->subViews().empty());
    EXPECT_EQ(catalogue->workingThreads(), 0);
    parent->release();
}

namespace {

// Every view of the panel's content lies inside it, and every caption holds its whole text.
void expectContentFits(FloatingView* panel)
{
    ReadLockHold hold(View::structLock());
    // The subviews' frames are relative to the content view, so they are compared with its width
    // and height, not with its right and bottom edges.
    Rectangle content = panel->contentView->frame();
    for (View* view : panel->contentView->subViews()) {
        Rectangle r = view->frame();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= content.right - content.left && r.bottom <= content.bottom - content.top)
            << view->typeAsString().asCString() << " (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
        if (auto* caption = dynamic_cast<Caption*>(view)) {
            Rectangle text = caption->shownTextBounds();
            EXPECT_LE(text.right - text.left, r.right - r.left) << caption->caption().asCString();
            EXPECT_LE(text.bottom - text.top, r.bottom - r.top) << caption->caption().asCString();
        }
    }
}

} // namespace

TEST_F(MBBatchJobTest, TheProgressPanelAndTheVolumePromptShowTheirControlsAndTextsWhole)
{
    // A long path and a long volume name: the file's line and the prompt's texts wrap.
    onSystem = file("here.jpg");
    // The 60 extra letters make the volume name too long for one line, and the nested folders do
    // the same for the path.
    offline = "/mnt/" + offlineVolume + std::string(60, 'x') + "/a/folder/with/a/rather/long/name/away.jpg";
    MBBatchCopy* job = copyJob({ item(offline, 70), item(onSystem, 30) });
    job->retain();
    held.push_back(job);
    answer(job, true, { String(out.c_str()) });
    // Stops the test if no prompt came, because the prompt is dereferenced below.
    ASSERT_TRUE(eventually([&] { return job->currentVolumePrompt() != nullptr; }));
    FloatingMessageView* prompt = job->currentVolumePrompt();

    expectContentFits(job);
    expectContentFits(prompt);
    Rectangle frame = job->frame();
    EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= 1000 && frame.bottom <= 800);
    // The prompt grew below its two texts, its buttons under them.
    Rectangle promptFrame = prompt->frame();
    EXPECT_GT(promptFrame.bottom - promptFrame.top, 150);
    // Long texts wrap inside their captions; they are not split into further ones.
    EXPECT_EQ(captionsOf(prompt).size(), 2u);

    press(job->abortButton);
    ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
}
