#pragma once

#include "core/Listener.h"
#include "core/String.h"
#include "core/ThreadObject.h"
#include "ui/FloatingMessageView.h"

#include <atomic>
#include <vector>

namespace orvel {

struct BatchCopyList;
class Caption;
class List;
class MediaBrowserLibrary;
class ProgressBar;

// Tags of the job windows' buttons.
constexpr int BatchJobAbortTag = -101;
constexpr int VolumePromptRetryTag = -102;

// What tells the members of the job family apart: their window and their texts, by UI text
// slot.
struct BatchJobLook {
    float width;
    float height;
    int titleSlot;
    int statusSlot;
    Rectangle progressFrame;
    float abortTop;
    // Negative for a job that asks for no folder.
    int folderTitleSlot;
    int folderAcceptSlot;
    int failureTitleSlot;
    int failureMessageSlot;
};

// The frame of a batch job on catalogue files: a floating progress window inside the
// browser window with an Abort button, the folder dialog that starts the job, a worker
// thread of its own, the "Volume Not Found" prompt, and the report of what failed.
//
// Made with `new` and forgotten: the view tree owns the job from the constructor on. The
// window stays invisible until a folder is chosen and the worker runs; at the end the
// worker reports the failures, lowers the catalogue's working-thread count and closes the
// window, and the object pool disposes of the job once its worker has returned.
class MBBatchJob : public FloatingMessageView, public Listener {
public:
    MBBatchJob(View* parent, MediaBrowserLibrary* library, List& items, const BatchJobLook& look);
    ~MBBatchJob() override;

    // The folder dialog's answer (-8), Abort (-101); main thread.
    void handle(Message*) override;
    // Counts the job as a working thread of its catalogue and starts the worker.
    virtual void startCopy();
    // The worker's whole run: window shown, body, report, count lowered, window closed.
    virtual void threadEntry();
    // Opens the "Volume Not Found" prompt for the item at `path`; worker thread.
    virtual void askForVolume(String path);

    void willBeDeleted() override;

    // At the program's end by a signal: every job stops after the file it is at (a move's file
    // is then in its catalogue, so in the copy kept for recovery), waited for at most `seconds`.
    // True when no job's worker runs any more.
    static bool stopEveryJobForEnd(double seconds);

    // Reads of the run, for those who watch the job.
    bool workerRunning() const;
    bool aborted() const { return abortRequested.load(); }

    // Under the view locks; not retained: the window's tree owns them.
    Caption* statusCaption { nullptr };
    Caption* fileCaption { nullptr };
    Button* abortButton { nullptr };
    ProgressBar* progressBar { nullptr };
    // The prompt while it is open; written by the worker only.
    FloatingMessageView* currentVolumePrompt() const { return volumePrompt.load(); }

    // How long the volume wait goes on after the volume came back (or the user gave up), and
    // its pause between two tests of the volume. Set before the job starts.
    double volumeSettleSeconds { 2.0 };
    double volumePollSeconds { 0.05 };

protected:
    // Counts the job as a working thread of its catalogue and starts the worker.
    void startWorker();
    // The job's own work, on the worker thread; appends what failed to `failures`.
    virtual void runBody(std::vector<String>& failures) = 0;

    // Waits until the volume named `volume` is online, with the prompt for `path` open
    // meanwhile. False when the job is to end: Abort, the prompt cancelled, or the
    // catalogue closing.
    bool waitForVolume(const String& volume, const String& path);
    // Abort pressed, the prompt cancelled, or the catalogue being closed.
    bool shouldStop() const;
    // Shows the item being worked on: its name, four blanks, its path.
    void showCurrentFile(const String& path);
    // The progress bar at done / total; a total of 0 shows a full bar.
    void showProgress(long long done, long long total);
    // Copies the list with this window's volume wait, display and stop test.
    void runCopyPhase(BatchCopyList& list, std::vector<String>& failures);

    // The item's path and recorded size, read under the catalogue's read lock.
    struct ItemFacts {
        String path;
        long long size { 0 };
    };
    ItemFacts factsOfItem(int index);
    int itemCount() const;

    std::atomic<FloatingMessageView*> volumePrompt { nullptr };
    String destination;
    MediaBrowserLibrary* library { nullptr };
    List* items { nullptr };
    std::atomic<bool> abortRequested { false };

    // Lists a failed path with why, when the job knows.
    void addFailure(std::vector<String>& failures, const String& path, const String& reason);
    // Beside the failures, in their order; shorter when the last ones have no reason.
    std::vector<String> failureReasons;

    // The report of what failed, the working-thread count lowered, the window closed.
    // `reasons`, when given, says for each failure why.
    void commonEnd(const std::vector<String>& failures, const std::vector<String>& reasons = {});

private:
    class Worker;

    // The window's handler part, to which the job's buttons report.
    MessageHandler* buttonHandler() { return static_cast<FloatingMessageView*>(this); }

    void dropVolumePrompt();

    const BatchJobLook m_look;
    Worker* m_worker { nullptr };
};

} // namespace orvel
