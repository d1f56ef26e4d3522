#pragma once

#include "batch/MBBatchJob.h"
#include "metadata/MBIPTCManager.h"

namespace orvel {

class MediaBrowserFile;

// Writes the metadata records the user edited in the catalogue into the files themselves: as
// XMP (in the file, or its ".xmp" sidecar) and, for JPEG files, as the IPTC-IIM block. The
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

    // Fills the IPTC record from the item's metadata record.
    void generateIPTC(MediaBrowserFile* item);
    // Puts the IPTC record into the JPEG file at `path`; true when the file was rewritten.
    bool writeIPTCMetadata(String path);

    // How long the job stays silent before its window shows. The worker reads it after it
    // first took the catalogue's lock.
    double silentSeconds { 3.0 };

protected:
    void runBody(std::vector<String>& failures) override;

private:
    struct Entry;

    // Writes one file; false when it was left as it was.
    bool writeEntry(const Entry& entry);
    void refreshCatalogueItem(const String& path);
    void showWindowAfterSilence();

    // Jobs write in the order they were made.
    uint64_t m_turn { 0 };
    MBIPTCManager m_iptc;
    double m_startTime { 0 };
    bool m_shown { false };
};

} // namespace orvel
