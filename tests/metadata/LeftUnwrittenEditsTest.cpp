// Edits stored but not written into their files are told apart, at the next run, as the store
// reads their records back: those are the ones a crash left unwritten.

#include "MetadataStoreSupport.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MetadataFieldID.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(LeftUnwrittenEditsTest, RecordsReadBackWithUnwrittenEditsAreNotedAndNoOthers)
{
    MetadataStoreFixture fixture;
    int edited = fixture.idOf("/pictures/edited.jpg");
    int written = fixture.idOf("/pictures/written.jpg");
    for (int id : { edited, written }) {
        auto* record = new MBMetadata;
        record->setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("4")));
        if (id == written)
            record->unwrittenFields.clear();
        fixture.store()->setMetadataForURL(id, record);
    }
    EXPECT_TRUE(LeftUnwrittenEdits::take().empty()) << "set in this run, the writer has them already";

    fixture.reopen();
    fixture.recordOf(edited);
    fixture.recordOf(written);
    EXPECT_EQ(LeftUnwrittenEdits::take(), std::vector<int> { edited });
    EXPECT_TRUE(LeftUnwrittenEdits::take().empty());
}
