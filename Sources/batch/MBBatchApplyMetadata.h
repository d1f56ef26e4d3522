#pragma once

#include "batch/MBBatchJob.h"
#include <set>
#include <string>

namespace orvel {

class MBMetadata;
struct MetadataWriteResult;
class MediaBrowserFile;

// Writes what the user changed in the catalogue into the files themselves: the fields of each
// record that the file does not hold yet, as XMP (in the file, or its ".xmp" sidecar) and, for
// JPEG files, in the IPTC-IIM block; everything else the file holds stays as it was. The
// items are made for the job by its creator and carry the path, the record to write and the
// recorded size. The job starts at once and asks nothing; its window shows only when the job
// runs for more than a few seconds. One such job writes at a time in the whole process.
class MBBatchApplyMetadata : public MBBatchJob {
public:
    MBBatchApplyMetadata(View* parent, MediaBrowserLibrary* catalogue, List& items);
    ~MBBatchApplyMetadata() override;

    static const BatchJobLook look;

    // Counts the job as a working thread of its catalogue and starts the worker.
    virtual void startUpdate();
    void threadEntry() override;

    // How long the job stays silent before its window shows. The worker reads it after it
    // first took the catalogue's lock.
    double silentSeconds { 3.0 };

protected:
    void runBody(std::vector<String>& failures) override;

private:
    struct Entry;

    // Writes one file; false when it was left as it was. What the user must hear of (a failure,
    // a write that went to the sidecar) goes to `failures`.
    bool writeEntry(const Entry& entry, std::vector<String>& failures);
    // Where the entry's file is now: the program may have moved or renamed it since the job
    // was made. Under the catalogued files' lock.
    static String currentPath(const Entry& entry);
    // The fields now in the file stop being the record's unwritten ones; by the file's id,
    // which a move keeps.
    static void markWritten(int urlID, const MBMetadata& record, const MetadataWriteResult& result);
    void refreshCatalogueItem(const String& path);
    void showWindowAfterSilence();

    // Jobs write in the order they were made.
    uint64_t m_turn { 0 };
    // Beside each failure of the run, why (an empty text when nothing more is known).
    std::vector<String> m_reasons;
    double m_startTime { 0 };
    bool m_shown { false };
};

} // namespace orvel
