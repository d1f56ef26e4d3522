#pragma once

#include "batch/ConversionProblems.h"
#include "core/List.h"
#include "core/Lock.h"
#include "core/MessageHandler.h"
#include "core/Object.h"
#include "core/String.h"

#include <atomic>
#include <map>
#include <vector>

namespace orvel {

class Caption;
class MBBatchMediaConverterChangesHandler;
class MBBatchMediaConverterThread;
class MediaBrowserFile;
class MediaAbstractOptions;
class MediaBrowserLibrary;
class ProgressBar;
class RootView;
class View;

// Source path as the catalogue holds it -> full output path.
using DestinationNameMap = std::map<String, String, StringLess>;

// One conversion run: a progress window over the creator's window, one worker per processor
// sharing out the items, the failures and the outputs collected, and at the end the report,
// the end-of-run handler and, with `autoRelease`, the run's own reference given up.
class MBBatchMediaConverter : public Object, public MessageHandler {
public:
    // Starts the run before it returns. A null `root` runs without window and report.
    MBBatchMediaConverter(RootView* root, MediaBrowserLibrary* library, List* files, List* actions,
        MediaAbstractOptions* options, bool reimportResults, DestinationNameMap* destinationNames,
        MBBatchMediaConverterChangesHandler* changesHandler, bool autoRelease);
    ~MBBatchMediaConverter() override;

    // A worker's last call, on its thread.
    virtual void threadFinished(MBBatchMediaConverterThread* worker);
    // Abort; main thread.
    void handle(Message*) override;

    // Lists the item as failed; the report names it with the reason. Any worker.
    void itemFailed(MediaBrowserFile* item, const String& reason);
    // An output written without all that was asked (its metadata): the report names it.
    void outputProblem(const String& path, const String& reason);

    void refreshMediaProgessBar();
    void oneMediaDone();

    // The output of an item, or empty when the run has a name map without an entry for it.
    bool hasDestinationNames() const { return destinationNames != nullptr; }
    String destinationFor(const String& sourcePath) const;

    // Makes the path free of any file-system item by " - 2", " - 3" ... before the extension
    // and claims it with an empty file, atomically for the workers of the run and against
    // other writers. Empty when nothing could be claimed, with the system's reason in
    // `problem` when the folder refused it.
    String claimFreePath(const String& path, String* problem = nullptr);
    // A new folder at `base`, or `base - 2` ...; empty when none could be made.
    String claimFreeFolder(const String& base, String* problem = nullptr);

    MediaBrowserLibrary* library { nullptr };
    List* actions { nullptr };
    List* files { nullptr };
    List failedFiles;
    std::atomic<int> doneCount { 0 };
    int fileCount { 0 };
    bool autoRelease { false };
    std::atomic<bool> aborted { false };
    bool reimportResults { false };
    DestinationNameMap* destinationNames { nullptr };
    View* window { nullptr };
    ProgressBar* progressBar { nullptr };
    Caption* caption { nullptr };
    MediaAbstractOptions* options { nullptr };
    MBBatchMediaConverterChangesHandler* changesHandler { nullptr };
    List results;
    // What the report lists, in the order it went wrong.
    ConversionProblems problems;

private:
    void buildWindow(RootView* root);
    void startConvert();
    void finish();
    void reportFailures();
    void doReimportResult();

    Lock m_runLock;
    std::vector<MBBatchMediaConverterThread*> m_threads;
    // Serialises the free-name searches of the workers.
    Lock m_nameLock;
};

} // namespace orvel
