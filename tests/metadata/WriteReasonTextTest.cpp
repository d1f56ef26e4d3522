// The reasons of metadata reads and writes reach the user in the interface's language.

#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/WriteReasonText.h"

#include "ui/UILanguageScope.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace orvel;

// Both marks are filled from the arguments in order, %1 with the path and %2 with "100%1 full". A
// second pass over the filled text would put the path into that argument too, so the expected
// strings still hold "100%1".
TEST(WriteReasonTextTest, AReasonInEachLanguageWithItsArguments)
{
    test::UILanguageScope scope;
    const char* sidecar = "the sidecar %1 cannot be written: %2";
    struct Case {
        orvel_Language language;
        std::string expected;
    };
    for (const Case& each : { Case { orvel_English, "the sidecar /p/a.xmp cannot be written: 100%1 full" },
             Case { orvel_French, "le fichier annexe /p/a.xmp ne peut pas être écrit : 100%1 full" },
             Case { orvel_German, "die Begleitdatei /p/a.xmp kann nicht geschrieben werden: 100%1 full" } }) {
        scope.use(each.language);
        // An argument that holds a mark of its own keeps it.
        EXPECT_EQ(WriteReasonText::of(sidecar, "/p/a.xmp", "100%1 full"), each.expected);
    }
    // A text without a translation comes back unchanged even in German, so only known() tells a
    // missing text from a translated one.
    scope.use(orvel_German);
    EXPECT_EQ(WriteReasonText::of("no such text"), "no such text");
    EXPECT_FALSE(WriteReasonText::known("no such text"));
    scope.use(orvel_English);
}

TEST(WriteReasonTextTest, AWriteRefusedTellsWhyInTheUsersLanguage)
{
    test::UILanguageScope scope;
    TemporaryFolder folder;
    std::string fake = folder / "fake.png";
    // The name says PNG while the bytes are plain text, which is the mismatch the write must
    // refuse.
    std::ofstream(fake) << "only some text\n";
    MBMetadata record;
    record.fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("3"));
    scope.use(orvel_French);
    MetadataWriteResult result = MetadataFileWriter::write(String(fake.c_str()), record, { StaticMetadata_IPTCXapRating });
    // The language goes back before the comparison: the message has to be made in French during
    // the write, not when it is read.
    scope.use(orvel_English);
    EXPECT_EQ(result.message, "rien n'a été écrit : le fichier n'est pas l'image que son nom annonce");
}
