/*
 * Carries a batch job from its window through its worker thread to its end. The folder dialog's
 * answer reaches the message handler, which starts the worker; the worker shows the window, runs
 * the subclass's body, reports failures and closes. Stopping is cooperative: the abort button, the
 * closing of the catalogue and the end of the program are all read by one stop test, which the
 * body and the volume wait poll. Starting raises the catalogue's count of working threads and the
 * common end lowers it, so each started run has to reach that end, even after an early return from
 * the body.
 */
#include "batch/MBBatchJob.h"

#include "batch/BatchCopyList.h"
#include "batch/FileListMessageController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/TextLayout.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/ProgressBar.h"
#include "ui/RectangleGeometry.h"
#include "ui/RootView.h"

#include <algorithm>
#include <atomic>

namespace orvel {

namespace {

constexpr int abortTextSlot = 35;
constexpr int volumeTitleSlot = 199;
constexpr int cannotOpenSlot = 13;
constexpr int connectVolumeSlot = 246;
constexpr int retryTextSlot = 421;
constexpr int cancelTextSlot = 126;
// The volume prompt's content, at least, and where its texts wrap.
constexpr float promptContentWidth = 502;
constexpr float promptContentHeight = 96;
constexpr float promptTextRight = 487;

// The workers started and not yet through, and whether the program ends at a signal.
std::atomic<int> runningWorkers { 0 };
std::atomic<bool> endingAtSignal { false };

void makeFixedSize(FloatingView* panel)
{
    WriteLockHold hold(panel->boxLock());
    panel->resizable = false;
}

} // namespace

// The job's thread. The job cannot be a ThreadObject itself, being an Object through its
// window already; it stops its worker before it goes.
class MBBatchJob::Worker : public ThreadObject {
public:
    explicit Worker(MBBatchJob* job)
        : ThreadObject(false)
        , m_job(job)
    {
    }
    void threadEntry() override
    {
        m_job->threadEntry();
        // Lowered only after the job's whole run, so a count of zero means that the reports are
        // made and the windows told to close.
        runningWorkers.fetch_sub(1);
    }

private:
    MBBatchJob* m_job;
};

MBBatchJob::MBBatchJob(View* parent, MediaBrowserLibrary* library, List& list, const BatchJobLook& look)
    : FloatingMessageView(false, 20, 36)
    , library(library)
    , m_look(look)
{
    Rectangle area = parent->frame();

    // The references on the library, on the job's own clone of the list and on the worker are
    // given back in willBeDeleted.
    library->retain();
    items = static_cast<List*>(list.clone());
    items->retain();
    m_worker = new Worker(this);
    m_worker->retain();

    makeFixedSize(this);
    // The look's size is the content's, which holds its controls whole; the panel's margins
    // and title come around it.
    Rectangle panel = frameForContent(look.width, look.height);
    // Centres the panel in its parent: a parent 1000 wide and a panel 450 wide give 500 - 225 =
    // 275.
    double left = double(area.right - area.left) / 2 - double(panel.right) / 2;
    double top = double(area.bottom - area.top) / 2 - double(panel.bottom) / 2;
    setFrame(offset(panel, float(left), float(top)));
    setVisible(false);
    link(parent);
    setCaption(tableText(look.titleSlot), orvel_LanguageAny);

    progressBar = new ProgressBar;
    progressBar->setDoubleValue(0, 0, false);
    progressBar->setFrame(look.progressFrame);
    progressBar->link(contentView);

    statusCaption = addCaption(tableText(look.statusSlot), { 20, 44, 100, 60 }, nullptr);
    // The file's name and path wrap down to the Abort button.
    fileCaption = addCaption(String(), { 100, 70, 370, look.abortTop - 8 }, nullptr);
    {
        WriteLockHold hold(fileCaption->captionLock());
        fileCaption->wrap = int(TextWrap::AtWidth);
    }
    // Placed from the right edge of the content: a width of 450 puts the button between 320 and
    // 390.
    abortButton = addButton(tableText(abortTextSlot),
        { look.width - 130, look.abortTop, look.width - 60, look.abortTop + 20 }, buttonHandler(), BatchJobAbortTag, false,
        nullptr);

    // With a negative slot no dialog opens, so nothing here leads to startCopy and the start must
    // come from elsewhere.
    if (look.folderTitleSlot >= 0) {
        new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(look.folderTitleSlot),
            tableText(look.folderAcceptSlot), String(), { });
    }
}

MBBatchJob::~MBBatchJob() = default;

void MBBatchJob::willBeDeleted()
{
    // The worker may still be on its way out of threadEntry.
    m_worker->stopThread();
    // The prompt, the items and the library are used by the worker, so they are given up only
    // after stopThread.
    removeFromAllBroadcasters();
    dropVolumePrompt();
    m_worker->release();
    items->release();
    library->release();
    FloatingMessageView::willBeDeleted();
}

void MBBatchJob::handle(Message* message)
{
    if (!message)
        return;
    if (message->id() == SysDialogBoxMessage::messageID) {
        auto* answer = dynamic_cast<SysDialogBoxMessage*>(message);
        // A cancelled dialog, or an answer with other than one path, closes the job before its
        // worker has started.
        if (answer && answer->ok && answer->paths.size() == 1) {
            destination = answer->paths.front();
            startCopy();
        } else {
            close();
        }
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* report = dynamic_cast<ControlMessage*>(message);
    if (!report || !report->control)
        return;
    // Abort only raises the flag; the worker sees it at its next stop test and closes the window
    // itself in commonEnd.
    if (report->control->tag() == BatchJobAbortTag)
        abortRequested = true;
    else if (isCloseClick(message))
        close();
}

void MBBatchJob::startCopy() { startWorker(); }

void MBBatchJob::startWorker()
{
    // Raised before the thread starts, so that the matching decrement in commonEnd cannot come
    // first.
    library->incrementWorkingThreads();
    // Counted before the thread runs: a signal then finds it and waits for its first stop test.
    runningWorkers.fetch_add(1);
    m_worker->startThread();
}

bool MBBatchJob::stopEveryJobForEnd(double seconds)
{
    // The flag is not lowered again, so a job started after this call also stops at its first
    // test.
    endingAtSignal.store(true);
    double deadline = Timer::timeStamp() + seconds;
    while (runningWorkers.load() > 0) {
        // Tested only while workers remain: with none running the answer is true even for a wait
        // of 0 seconds.
        if (Timer::timeStamp() >= deadline)
            return false;
        Thread::sleep(0.005);
    }
    return true;
}

bool MBBatchJob::workerRunning() const { return m_worker->isRunning() && !m_worker->hasExited(); }

void MBBatchJob::threadEntry()
{
    setVisible(true);
    std::vector<String> failures;
    runBody(failures);
    commonEnd(failures, failureReasons);
}

void MBBatchJob::addFailure(std::vector<String>& failures, const String& path, const String& reason)
{
    // Fills the gap left by failures listed without a reason. With 3 failures and 1 reason, the
    // reasons grow to 3 with empty strings, and both lists then get their fourth entry at the same
    // index.
    failureReasons.resize(failures.size());
    failures.push_back(path);
    failureReasons.push_back(reason);
}

void MBBatchJob::commonEnd(const std::vector<String>& failures, const std::vector<String>& reasons)
{
    if (!failures.empty()) {
        // Without a root view the report is skipped, but the count is still lowered and the window
        // closed.
        if (RootView* root = rootView()) {
            new FileListMessageController(tableText(m_look.failureTitleSlot), tableText(m_look.failureMessageSlot),
                root, failures, reasons);
        }
    }
    library->decrementWorkingThreads();
    close();
}

bool MBBatchJob::shouldStop() const
{
    // The last test compares with this job's own library, so closing one catalogue leaves the jobs
    // of another running.
    return abortRequested.load() || endingAtSignal.load() || abortWorkingThreadsFor.load() == library;
}

void MBBatchJob::askForVolume(String path)
{
    String volume;
    File::extractVolumeName(path, volume);
    String name = path.lastPathComponent();
    RootView* root = rootView();
    if (!root)
        return;

    auto* prompt = new FloatingMessageView(true, 20, 36);
    makeFixedSize(prompt);
    prompt->setFrame({ 60, 82, 610, 232 });
    prompt->setCaption(tableText(volumeTitleSlot), orvel_LanguageAny);
    // This reference keeps the prompt alive after the user closes it, because waitForVolume goes
    // on asking it for its parent view. It is given back there or in dropVolumePrompt.
    prompt->retain();

    // Each text wraps in the content's width, the second below the first, the buttons below.
    String cannotOpen = tableText(cannotOpenSlot);
    cannotOpen.replace("<FILE>", name);
    String connect = tableText(connectVolumeSlot);
    connect.replace("<VOLUME>", volume);
    float below = 23;
    for (const String& text : { cannotOpen, connect }) {
        Caption* caption = prompt->addCaption(text, { 15, below, promptTextRight, below + 12 }, nullptr);
        // The caption starts 12 high and grows to its wrapped height, which sets where the next
        // one begins. If the second text ends at 63, below is 67, the buttons start at 82 and the
        // content is max(96, 108) = 108 high.
        caption->resizeToWrappedText();
        below = caption->frame().bottom + 4;
    }
    float buttonsTop = below + 15;
    prompt->setContentSize(promptContentWidth, std::max(promptContentHeight, buttonsTop + 26));
    prompt->addButton(tableText(retryTextSlot), { 420, buttonsTop, 490, buttonsTop + 20 }, buttonHandler(),
        VolumePromptRetryTag, true, nullptr);
    prompt->addCloseButton(tableText(cancelTextSlot), { 330, buttonsTop, 410, buttonsTop + 20 }, nullptr);
    prompt->link(root);

    dropVolumePrompt();
    volumePrompt = prompt;
}

void MBBatchJob::dropVolumePrompt()
{
    // The exchange hands the pointer to one caller only, so the reference is released once even if
    // two threads get here.
    FloatingMessageView* prompt = volumePrompt.exchange(nullptr);
    if (!prompt)
        return;
    prompt->unlink();
    prompt->release();
}

bool MBBatchJob::waitForVolume(const String& volume, const String& path)
{
    if (File::volumeMounted(volume))
        return true;
    askForVolume(path);
    for (;;) {
        if (File::volumeMounted(volume))
            break;
        FloatingMessageView* prompt = volumePrompt.load();
        bool promptClosed;
        {
            ReadLockHold hold(View::structLock());
            // A prompt without a parent view was closed by the user. When no prompt could be
            // opened the pointer is null, which does not count as closed, and the wait goes on
            // until the volume is back or the job stops.
            promptClosed = prompt && !prompt->superView();
        }
        if (promptClosed) {
            volumePrompt = nullptr;
            prompt->release();
            // Giving up on one volume ends the whole job, not just the file that needed it.
            abortRequested = true;
            break;
        }
        if (shouldStop())
            break;
        Thread::sleep(volumePollSeconds);
    }
    // A volume that just came back may still be settling.
    Thread::sleep(volumeSettleSeconds);
    // A stop asked for during the settling time wins over a volume that has come back; a prompt
    // still open is then taken down by willBeDeleted.
    if (shouldStop())
        return false;
    dropVolumePrompt();
    return true;
}

void MBBatchJob::showCurrentFile(const String& path)
{
    String text = path.lastPathComponent();
    text += "    ";
    fileCaption->setCaption(String(text, path), orvel_LanguageAny);
}

void MBBatchJob::showProgress(long long done, long long total)
{
    progressBar->setDoubleValue(total > 0 ? double(done) / double(total) : 1.0, 0, true);
}

void MBBatchJob::runCopyPhase(BatchCopyList& list, std::vector<String>& failures)
{
    // The hooks refer to this job and to the caller's failures, so they may be used only while
    // runBatchCopy is running.
    BatchCopyHooks hooks {
        [this](const String& volume, const String& path) { return waitForVolume(volume, path); },
        [this] { return shouldStop(); },
        [this](const String& path) { showCurrentFile(path); },
        [this](long long done, long long total) { showProgress(done, total); },
        [&](const String& path, const String& reason) { addFailure(failures, path, reason); },
    };
    runBatchCopy(list, hooks);
}

int MBBatchJob::itemCount() const { return items->length(); }

MBBatchJob::ItemFacts MBBatchJob::factsOfItem(int index)
{
    ItemFacts facts;
    Object* object = items->objectAtPos(index);
    // An object that is no MediaBrowserFile leaves the path empty and the size 0; MBBatchCopy
    // skips such an entry.
    if (auto* item = dynamic_cast<MediaBrowserFile*>(object)) {
        // Both values are read under one lock, so they belong to the same state of the item.
        library->lock(false);
        facts.path = item->url();
        facts.size = item->fileSize;
        library->unlock(false);
    }
    if (object)
        object->release();
    return facts;
}

} // namespace orvel
