// A command that a killed run left in the edits journal comes back at the next start; a
// catalogue opened then shows its items as the command left them, not as its own older copy,
// even while the store has not read their records yet.

#include "CatalogTestSupport.h"
#include "EndedCatalogue.h"
#include "core/Broadcaster.h"
#include "media/EditsJournalReplay.h"
#include "media/MediaType.h"
#include "metadata/EditsJournal.h"
#include "metadata/HeldBackStore.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"

using namespace orvel;

namespace {

// Reads a record only when one is required of it, as a store far behind does until then.
class StoreReadWhenRequired : public HeldBackStore {
public:
    using HeldBackStore::HeldBackStore;
    using HeldBackStore::requireMetadataNow;
    bool requireMetadataNow(MBMetadata** out, int urlID) override
    {
        catchUp(urlID);
        return HeldBackStore::requireMetadataNow(out, urlID);
    }
};

} // namespace

TEST_F(CatalogueListTest, AnItemACommandCameBackToShowsTheCommandFromTheCataloguesOpening)
{
    constexpr int rating = StaticMetadata_IPTCXapRating;
    TemporaryFolder folder;
    MediaBrowserLibrary* catalogue = EndedCatalogue::make("Replayed");
    addGroup(catalogue, catalogue->rootGroup(), "G", { "/replayed/a.jpg" });
    MediaBrowserFile* file = itemOf(catalogue, "/replayed/a.jpg");
    file->mediaType = MediaTypeImage;
    // The catalogue's copy was saved before the file's own rating reached it.
    file->rate = 0;
    String path("/replayed/a.jpg");
    {
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        auto* record = new MBMetadata;
        record->fields[rating] = MBMetadata::stringToKey(String("2"));
        earlier.setMetadataForURL(file->urlID(), path, record);
    }
    auto* store = new StoreReadWhenRequired(folder.path());
    String commands((folder.path() + "/Commands").c_str());
    EditsJournal::open(commands);
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    command.edits.push_back({ file->urlID(), path, { { rating, String("1") } } });
    ASSERT_TRUE(EditsJournal::record(command));

    // The next start.
    EditsJournal::open(commands);
    EditsJournalReplay::run();
    catalogue->askStoredRecords();
    EXPECT_EQ(file->rate, 1);
    ASSERT_NE(file->metadata(), nullptr);
    EXPECT_TRUE(file->metadata()->unwrittenFields.contains(rating));
    EXPECT_EQ(store->lateAsks, 0);

    ASSERT_TRUE(EndedCatalogue::endAndWait({ catalogue }));
    LeftUnwrittenEdits::take();
    MBMetadataDatabase::cleanup();
}
