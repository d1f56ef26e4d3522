/*
 * Runs a conversion of many files over several worker threads, from its progress window to the
 * import of the results. Construction takes the references, builds the window if there is a root
 * view and starts the workers at once; the workers call back with progress and problems, and the
 * last one to sign off runs the common finish. One lock guards the list of workers, and a second
 * makes finding and creating a free output name a single step among them. Abort is an atomic flag,
 * and it does not end the run by itself.
 */
#include "batch/MBBatchMediaConverter.h"

#include "batch/BatchPaths.h"
#include "batch/FileListMessageController.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "batch/MBBatchMediaConverterChangesHandler.h"
#include "batch/MBBatchMediaConverterThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/FileSystemPath.h"
#include "core/Date.h"
#include "media/MediaServer.h"
#include "media/MediaAbstractOptions.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/SystemInfo.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/ProgressBar.h"
#include "ui/RootView.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int abortTextSlot = 35;
constexpr int failureTitleSlot = 557;
constexpr int failureMessageSlot = 558;
constexpr int reimportGroupSlot = 559;
constexpr float windowWidth = 400;
constexpr float windowHeight = 110;

// Before the extension of the last path component, " - n", then the extension; a "." in a
// folder's name is no extension.
String numberedPath(const String& path, int number)
{
    std::string text = path.asCString();
    size_t dot = text.rfind('.');
    size_t slash = text.rfind('/');
    std::string suffix = " - " + std::to_string(number);
    // With number 2, "/a/pic.jpg" gives "/a/pic - 2.jpg", while "/a.b/pic" gives "/a.b/pic - 2"
    // because its dot comes before the last slash.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return String((text + suffix).c_str());
    return String((text.substr(0, dot) + suffix + text.substr(dot)).c_str());
}

// The folder of `path` and why it refused a new entry there.
String refusal(const String& path, int error)
{
    String text = folderOfPath(path);
    text += ": ";
    text += std::strerror(error);
    return text;
}

// Creates an empty file where nothing is; false when something is there or it cannot be made.
bool createExclusive(const String& path)
{
    // O_EXCL makes the test and the creation one step in the file system, so a file that another
    // program puts there first is not overwritten. After a failure claimFreePath reads errno.
    int fd = ::open(stringToPOSIX(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

String twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return String(text);
}

// "05.03 09:07": day, month, hour and minute, no year.
String reimportDateText()
{
    Date now;
    now.assignCurrentDate();
    String text = twoDigits(now.day);
    text += ".";
    text += twoDigits(now.month).asCString().c_str();
    text += " ";
    text += twoDigits(now.hour).asCString().c_str();
    text += ":";
    text += twoDigits(now.minute).asCString().c_str();
    return text;
}

} // namespace

MBBatchMediaConverter::MBBatchMediaConverter(RootView* root, MediaBrowserLibrary* library, List* files,
    List* actions, MediaAbstractOptions* options, bool reimportResults, DestinationNameMap* destinationNames,
    MBBatchMediaConverterChangesHandler* changesHandler, bool autoRelease)
    : library(library)
    , actions(actions)
    , files(files)
    , fileCount(files ? files->length() : 0)
    , autoRelease(autoRelease)
    , reimportResults(reimportResults)
    , options(options)
    , changesHandler(changesHandler)
{
    // The pointers may be null. Those retained here are released in the destructor.
    if (library)
        library->retain();
    if (actions)
        actions->retain();
    if (files)
        files->retain();
    if (options)
        options->retain();
    // The map is copied, so the caller may change or delete its own during the run.
    if (destinationNames)
        this->destinationNames = new DestinationNameMap(*destinationNames);
    // The run's hold on itself, given back as the last step of finish.
    if (autoRelease)
        retain();
    if (root)
        buildWindow(root);
    // Comes last because a worker may use the window, the lists and the options as soon as it
    // exists.
    startConvert();
}

MBBatchMediaConverter::~MBBatchMediaConverter()
{
    if (library)
        library->release();
    if (actions)
        actions->release();
    if (files)
        files->release();
    if (options)
        options->release();
    if (window)
        window->release();
    delete destinationNames;
}

void MBBatchMediaConverter::buildWindow(RootView* root)
{
    auto* panel = new FloatingMessageView(true, 20, 36);
    Rectangle area = root->frame();
    float left = (area.right - area.left) / 2 - windowWidth / 2;
    float top = (area.bottom - area.top) / 2 - windowHeight / 2;
    panel->setFrame({ left, top, left + windowWidth, top + windowHeight });
    panel->setCaption("Converting Files...", orvel_Language(0));
    panel->setCaption("Conversion des fichiers...", orvel_Language(1));
    panel->setCaption("Dateien werden konvertiert...", orvel_Language(2));

    progressBar = new ProgressBar;
    progressBar->setStringID("progressBar");
    progressBar->setFrame({ 20, 34, windowWidth - 20, 46 });
    progressBar->link(panel->contentView);

    caption = panel->addCaption(String(), { 20, 54, windowWidth - 20, 70 }, nullptr);
    caption->setStringID("caption");
    Button* abort = panel->addButton(tableText(abortTextSlot),
        { windowWidth - 100, windowHeight - 30, windowWidth - 20, windowHeight - 10 }, this, 0, false, nullptr);
    abort->setStringID("abort");

    panel->setMessageHandlerSubViews(this);
    // Stays hidden until startConvert has found a save action.
    panel->setVisible(false);
    // Held while unlinked at the end; the tree's reference comes from the link.
    panel->retain();
    panel->link(root);
    window = panel;
}

void MBBatchMediaConverter::startConvert()
{
    // Raised before the early exits below, since finish lowers it on each of them too.
    if (library)
        library->incrementWorkingThreads();
    MBBatchMediaConverterSaveAction* save = finalSaveAction(actions);
    if (!save) {
        finish();
        return;
    }
    if (window) {
        progressBar->setDoubleValue(0.0, 0, true);
        caption->setCaption(String(), orvel_LanguageAny);
        window->setVisible(true);
    }
    // A merged movie is one output, so a single worker handles it; otherwise there is one worker
    // per processor.
    int workers = dynamic_cast<MBBatchMediaConverterSaveAsMergedMovie*>(save) ? 1 : std::max(1, sysNProcessors());
    // Never more workers than files: 8 processors and 3 files give 3. No files give 0, and finish
    // is then called here because no worker would call it.
    workers = std::min(workers, fileCount);
    if (workers == 0) {
        finish();
        return;
    }
    // Held until all workers are listed. A quick worker that is already done waits in
    // threadFinished; without the lock it could find the list empty and finish the run while
    // others are still being made.
    std::lock_guard<Lock> hold(m_runLock);
    for (int i = 0; i < workers; ++i)
        m_threads.push_back(new MBBatchMediaConverterThread(this, i, workers));
}

void MBBatchMediaConverter::refreshMediaProgessBar()
{
    double sum = 0;
    {
        // threadFinished takes a worker off the list under the same lock, so each one asked here
        // is still listed.
        std::lock_guard<Lock> hold(m_runLock);
        for (MBBatchMediaConverterThread* worker : m_threads)
            sum += worker->progress();
    }
    // Finished files count as 1 and running ones by their fraction: 3 done and two workers at 0.5
    // out of 10 files give (3 + 1) / 10 = 0.4.
    if (window && fileCount > 0)
        progressBar->setDoubleValue((doneCount.load() + sum) / fileCount, 0, true);
}

void MBBatchMediaConverter::oneMediaDone()
{
    doneCount.fetch_add(1);
    refreshMediaProgessBar();
}

void MBBatchMediaConverter::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    // The cast relies on the message id tested above.
    auto* report = static_cast<ControlMessage*>(message);
    // The button is known by the string ID it gets in buildWindow, so the two texts must stay
    // equal.
    if (report->control && report->control->stringID() == String("abort"))
        aborted.store(true);
}

void MBBatchMediaConverter::threadFinished(MBBatchMediaConverterThread* worker)
{
    m_runLock.lock();
    std::erase(m_threads, worker);
    // Decided under the lock, so just one worker sees the list become empty. The call to finish
    // comes after the unlock, because finish may release the converter and the lock with it.
    bool last = m_threads.empty();
    m_runLock.unlock();
    if (last)
        finish();
}

void MBBatchMediaConverter::itemFailed(MediaBrowserFile* item, const String& reason)
{
    if (!item)
        return;
    // The item is kept among the failed files besides its line in the report; outputProblem adds
    // only the line.
    failedFiles.add(item);
    problems.add(item->url(), reason);
}

void MBBatchMediaConverter::outputProblem(const String& path, const String& reason) { problems.add(path, reason); }

void MBBatchMediaConverter::reportFailures()
{
    if (problems.empty() || !window)
        return;
    RootView* root = window->rootView();
    if (!root)
        return;
    std::vector<String> paths;
    std::vector<String> reasons;
    for (const ConversionProblems::Problem& problem : problems.all()) {
        paths.push_back(problem.path);
        reasons.push_back(problem.reason);
    }
    new FileListMessageController(tableText(failureTitleSlot), tableText(failureMessageSlot), root, paths, reasons);
}

void MBBatchMediaConverter::finish()
{
    // Comes before the window is unlinked, since the report finds its parent through the window's
    // root view.
    reportFailures();
    // Done before the count is lowered, so the library counts this run as working until the
    // results are in.
    if (reimportResults && library && results.length() > 0)
        doReimportResult();
    if (library)
        library->decrementWorkingThreads();
    if (window) {
        window->unlink();
        window->release();
        window = nullptr;
        progressBar = nullptr;
        caption = nullptr;
    }
    // The handler gets a converter whose window is already gone but whose own reference, under
    // autoRelease, still holds.
    if (changesHandler)
        changesHandler->mediaConverterDone(this);
    // May destroy the object, so nothing may use a member after it.
    if (autoRelease)
        release();
}

void MBBatchMediaConverter::doReimportResult()
{
    MediaServer* server = MediaServer::server();
    std::vector<Object*> items;
    // The write lock spans the new group and the import, so readers under the lock do not meet the
    // group half filled.
    library->lock(true);
    auto* group = new MediaBrowserGroup(library, library->rootGroup());
    group->name = tableText(reimportGroupSlot);
    group->name.replace("<DATE>", reimportDateText());
    library->rootGroup()->appendSubgroup(group);
    library->rootGroup()->notifyModified();
    for (int i = 0; i < results.length(); ++i) {
        String path = results.objectAtPosNoRetain(i)->asString();
        auto* item = new MediaBrowserFile;
        item->retain();
        // A folder among the results stands for an image sequence: "/out/seq" becomes "/out/seq/(*
        // IMAGE SEQUENCE)".
        if (File::isFolder(path)) {
            String url = path;
            if (!url.endsWith("/"))
                url += "/";
            url += "(* IMAGE SEQUENCE)";
            item->setURL(url, true);
        } else if (File::exists(path)) {
            item->setURL(path, true);
            File::sync(path);
            server->reloadMedia(item->urlID(), true, false);
        } else {
            // A result no longer on disk is left out, and its reference is given back here because
            // the loop below does not see it.
            item->release();
            continue;
        }
        items.push_back(item);
    }
    library->importFiles(items, group, 2, nullptr);
    for (Object* item : items)
        item->release();
    library->unlock(true);
    library->setDirty();
}

String MBBatchMediaConverter::destinationFor(const String& sourcePath) const
{
    // An empty string means that no name was set, whether there is no map or no entry for this
    // source.
    if (!destinationNames)
        return String();
    auto found = destinationNames->find(sourcePath);
    return found == destinationNames->end() ? String() : found->second;
}

String MBBatchMediaConverter::claimFreePath(const String& path, String* problem)
{
    std::lock_guard<Lock> hold(m_nameLock);
    String candidate = path;
    // The first round tries the path itself, then "out - 2.mov", "out - 3.mov" and so on. Each
    // name is built from the original path, so the suffixes do not pile up.
    for (int number = 2; number < 100000; ++number) {
        if (!File::exists(candidate)) {
            // The returned path already exists as an empty file, which keeps the name taken until
            // the output is written.
            if (createExclusive(candidate))
                return candidate;
            // Saved at once, because the exists test below may change errno.
            int error = errno;
            // Taken meanwhile by another writer: the next number is tried.
            if (!File::exists(candidate)) {
                if (problem)
                    *problem = refusal(candidate, error);
                return String();
            }
        }
        candidate = numberedPath(path, number);
    }
    return String();
}

String MBBatchMediaConverter::claimFreeFolder(const String& base, String* problem)
{
    // The same lock as for files, so a file and a folder cannot be given one name by two workers.
    std::lock_guard<Lock> hold(m_nameLock);
    String candidate = base;
    for (int number = 2; number < 100000; ++number) {
        if (!File::exists(candidate)) {
            if (File::makeDir(candidate))
                return candidate;
            if (problem)
                *problem = refusal(candidate, errno);
            return String();
        }
        // The number goes after the whole name, since a dot in a folder name starts no extension:
        // "clip.v1" becomes "clip.v1 - 2".
        std::string text = base.asCString();
        candidate = String((text + " - " + std::to_string(number)).c_str());
    }
    return String();
}

} // namespace orvel
