#include "browser/BatchJobRecorder.h"
#include "browser/UnwrittenEditsResumer.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Broadcaster.h"
#include "media/MediaServer.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace orvel;

namespace {

// A loaded catalogue of one picture, whose store the test makes.
struct OnePictureCatalogue {
    OnePictureCatalogue()
    {
        MediaServer::cleanup();
        std::ofstream(photo) << "picture";
        catalogue->setLoadState(LibraryLoaded);
        addGroup(catalogue, catalogue->rootGroup(), "All", { photo.c_str() });
        urlID = itemOf(catalogue, photo.c_str())->urlID();
    }
    ~OnePictureCatalogue()
    {
        catalogue->terminate();
        catalogue->release();
        MBMetadataDatabase::cleanup();
        MediaServer::cleanup();
    }

    TemporaryFolder folder;
    std::string photo = folder / "a.jpg";
    MediaBrowserLibrary* catalogue = newCatalogue("Fixture");
    int urlID = 0;
};

} // namespace

// An edit an earlier run left unwritten, given back at the start, is written into its file once
// the store has read the file's record, however long that takes: a record not read at the first
// look is looked for again, not forgotten for the run.
TEST(UnwrittenEditsResumerTest, AnEditWhoseRecordIsReadLateIsStillWritten)
{
    OnePictureCatalogue fixture;
    {
        // What the store knew of the file: one star, in the file too.
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(fixture.folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("1"));
        earlier.setMetadataForURL(fixture.urlID, String(fixture.photo.c_str()), record);
    }
    auto* store = new HeldBackStore(fixture.folder.path());
    BatchJobRecorder jobs;
    UnwrittenEditsResumer resumer;
    LeftUnwrittenEdits::take();
    // Given back as the start does with a command the journal kept.
    store->editFieldsOnFileValues(fixture.urlID, { { StaticMetadata_IPTCXapRating, String("2") } }, MBMetadata::fileClockNow());
    LeftUnwrittenEdits::note(fixture.urlID);
    resumer.serve(fixture.catalogue, nullptr);
    EXPECT_TRUE(jobs.metadataWrites().empty()) << "nothing is known to write before the record is read";
    store->catchUp(fixture.urlID);
    resumer.serve(fixture.catalogue, nullptr);
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 1 });
    resumer.serve(fixture.catalogue, nullptr);
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 1 }) << "handed to the writer once";
}

// Words edited on a file before its values were known, given back at a start: the writer gets
// each edit of the words as it was given, in its order, after the record's own unwritten fields,
// to take on the file's own words; never a keyword list made of the record's, which would
// replace the file's, not even the one the killed run left in the record unwritten.
TEST(UnwrittenEditsResumerTest, WordEditsGivenBackBeforeTheFilesValuesAreKnownGoToTheWriterAsTheyAre)
{
    OnePictureCatalogue fixture;
    const int iptcWords = KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords);
    KeywordListEdit added { { String("Europe") }, {}, String("k-given-back") };
    KeywordListEdit undone { {}, { String("Europe") }, String(), String("k-given-back") };
    {
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(fixture.folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        auto* record = new MBMetadata;
        record->setEdited(StaticMetadata_IPTCKeywords, MBMetadata::stringToKey(String("Europe")));
        earlier.setMetadataForURL(fixture.urlID, String(fixture.photo.c_str()), record);
    }
    auto* store = new HeldBackStore(fixture.folder.path());
    BatchJobRecorder jobs;
    UnwrittenEditsResumer resumer;
    LeftUnwrittenEdits::take();
    long long madeAt = MBMetadata::fileClockNow();
    store->editFieldsOnFileValues(fixture.urlID, { { StaticMetadata_IPTCHeadline, String("Dawn") } }, madeAt);
    store->editFieldsOnFileValues(fixture.urlID, { { iptcWords, added.text() } }, madeAt);
    store->editFieldsOnFileValues(fixture.urlID, { { iptcWords, undone.text() } }, madeAt);
    LeftUnwrittenEdits::note(fixture.urlID);
    store->catchUp(fixture.urlID);
    resumer.serve(fixture.catalogue, nullptr);
    ASSERT_EQ(jobs.metadataWrites(), (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ(jobs.writes[0].front().toWrite, std::set<int> { StaticMetadata_IPTCHeadline });
    const std::string texts[] = { added.text().asCString(), undone.text().asCString() };
    for (size_t step = 0; step < 2; ++step) {
        const auto& written = jobs.writes[step + 1].front();
        EXPECT_EQ(written.fields, (std::map<int, std::string> { { iptcWords, texts[step] } })) << step;
        EXPECT_EQ(written.toWrite, (std::set<int> { StaticMetadata_IPTCKeywords })) << step;
    }
}
