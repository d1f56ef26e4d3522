#include "browser/BatchJobRecorder.h"
#include "browser/UnwrittenEditsResumer.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Broadcaster.h"
#include "media/MediaServer.h"
#include "metadata/HeldBackStore.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace orvel;

// An edit an earlier run left unwritten, given back at the start, is written into its file once
// the store has read the file's record, however long that takes: a record not read at the first
// look is looked for again, not forgotten for the run.
TEST(UnwrittenEditsResumerTest, AnEditWhoseRecordIsReadLateIsStillWritten)
{
    MediaServer::cleanup();
    TemporaryFolder folder;
    std::string photo = folder / "a.jpg";
    std::ofstream(photo) << "picture";
    MediaBrowserLibrary* catalogue = newCatalogue("Fixture");
    catalogue->setLoadState(LibraryLoaded);
    addGroup(catalogue, catalogue->rootGroup(), "All", { photo.c_str() });
    int urlID = itemOf(catalogue, photo.c_str())->urlID();
    {
        // What the store knew of the file: one star, in the file too.
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("1"));
        earlier.setMetadataForURL(urlID, String(photo.c_str()), record);
    }
    auto* store = new HeldBackStore(folder.path());
    BatchJobRecorder jobs;
    UnwrittenEditsResumer resumer;
    LeftUnwrittenEdits::take();
    // Given back as the start does with a command the journal kept.
    store->editFields(urlID, { { StaticMetadata_IPTCXapRating, String("2") } }, MBMetadata::fileClockNow());
    LeftUnwrittenEdits::note(urlID);
    resumer.serve(catalogue, nullptr);
    EXPECT_TRUE(jobs.metadataWrites().empty()) << "nothing is known to write before the record is read";
    store->catchUp(urlID);
    resumer.serve(catalogue, nullptr);
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 1 });
    resumer.serve(catalogue, nullptr);
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 1 }) << "handed to the writer once";
    catalogue->terminate();
    catalogue->release();
    MBMetadataDatabase::cleanup();
    MediaServer::cleanup();
}
