/*
 * Checks which entries the XMP reader makes of packets held in memory, embedded in images and
 * stored in sidecars. Packets are built from small RDF pieces, read, and turned into plain records
 * that are compared as whole lists, so order, doubled entries and unexpected extras all count. The
 * toolkit is initialised once before the first test of the suite, and each test gets a folder of
 * its own. The later tests cover how sidecars are named and ranked, two threads reading one file,
 * and files written by other programs.
 */
#include "metadata/MetadataFixtures.h"
#include "metadata/XMPManager.h"
#include "platform/TemporaryFolder.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace MetadataFixtures;

namespace {

// A copy of the compared fields of an entry in standard strings, which gives it equality and
// readable output in failed expectations.
struct Entry {
    int type;
    int id;
    std::string name;
    std::string value;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by the argument's type, so it has to stay in Entry's namespace. Ids print
// in hexadecimal, as the expected lists write them.
void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.type << ", 0x" << std::hex << e.id << std::dec << ", " << e.name << ", " << e.value << "}"; }

// Keeps the order of the entries, so comparing the results checks the order too.
std::vector<Entry> plain(const std::vector<PreviewMetadata>& entries)
{
    std::vector<Entry> result;
    for (const PreviewMetadata& entry : entries)
        result.push_back({ entry.type, entry.id, entry.name.asCString(), entry.value.asCString() });
    return result;
}

// Returns the entries whatever the reader answered, so that a test can also check that a failed
// read added none. The answer is stored only if the caller asks for it.
std::vector<Entry> readPacket(const std::string& rdf, bool* answer = nullptr)
{
    std::vector<PreviewMetadata> entries;
    bool read = XMPManager::extractToPreviewMetadata(rdf.data(), int(rdf.size()), entries);
    if (answer)
        *answer = read;
    return plain(entries);
}

class XMPReadTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite, so every read below finds the toolkit
    // initialised.
    static void SetUpTestSuite() { XMPManager::init(); }
    TemporaryFolder folder;
};

TEST_F(XMPReadTest, ArrayBecomesJoinedEntryFollowedByItsIPTCTwin)
{
    bool answer = false;
    auto entries = readPacket(packet(bag("dc:subject", { "a", "b", "c" })), &answer);
    EXPECT_TRUE(answer);
    // One property gives two entries with the same name and joined value but different types and
    // ids, the XMP one first.
    std::vector<Entry> expected { { 4, 0x0400000D, "dc:subject", "a;b;c" }, { 1, 0x02000219, "dc:subject", "a;b;c" } };
    EXPECT_EQ(entries, expected);
}

TEST_F(XMPReadTest, ArrayItemsJoinWithoutTrimmingOrDroppingEmptyOnes)
{
    struct Case {
        std::vector<std::string> items;
        std::vector<Entry> expected;
    };
    // An empty item in the middle keeps its place, so a, empty, b gives "a;;b", while an empty
    // first item leaves no separator: the result is "x", not ";x". An array without items gives no
    // entry at all, not one with an empty value.
    const Case cases[] = {
        { { "", "x" }, { { 4, 0x0400000F, "dc:type", "x" } } },
        { { "a", "", "b" }, { { 4, 0x0400000F, "dc:type", "a;;b" } } },
        { { "only" }, { { 4, 0x0400000F, "dc:type", "only" } } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPacket(packet(bag("dc:type", c.items))), c.expected) << c.items.size() << " items";
}

TEST_F(XMPReadTest, StructFieldsSimpleAndLanguageAlternativeProperties)
{
    auto entries = readPacket(packet(
        "<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\"><Iptc4xmpCore:CiAdrCity>Lyon</Iptc4xmpCore:CiAdrCity>"
        "</Iptc4xmpCore:CreatorContactInfo><xmp:Rating>4</xmp:Rating>"
        + langAlt("dc:title", "Dusk") + "<photoshop:City>Lyon</photoshop:City>"));
    // The struct's field appears under its own name, without that of the struct. The title and the
    // photoshop city each bring a second entry of type 1; the rating and the contact city do not.
    std::vector<Entry> expected {
        { 2, 0x02001001, "Iptc4xmpCore:CiAdrCity", "Lyon" },
        { 7, 0x02001016, "xmp:Rating", "4" },
        { 4, 0x0400000E, "dc:title", "Dusk" },
        { 1, 0x02000205, "dc:title", "Dusk" },
        { 6, 0x05000004, "photoshop:City", "Lyon" },
        { 1, 0x0200025A, "photoshop:City", "Lyon" },
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(XMPReadTest, PropertyOfTheWrongFormYieldsNoEntryAndLaterRowsAreStillRead)
{
    // Usage terms stored as a struct are not a language alternative.
    auto entries = readPacket(packet("<xmpRights:UsageTerms rdf:parseType=\"Resource\"><xmpRights:Owner>o</xmpRights:Owner>"
                                     "</xmpRights:UsageTerms>"
        + bag("dc:type", { "t" })
        + "<photoshop:Headline>H</photoshop:Headline>"));
    // The struct gives neither an entry of its own nor one for the field inside it, and the two
    // properties after it come through in full.
    std::vector<Entry> expected {
        { 4, 0x0400000F, "dc:type", "t" },
        { 6, 0x05000008, "photoshop:Headline", "H" },
        { 1, 0x02000269, "photoshop:Headline", "H" },
    };
    EXPECT_EQ(entries, expected);
}

// A packet of a megabyte or more is parsed without the top-level properties of namespaces no
// entry comes from (an editor's history here), which the toolkit would hold many times over:
// the entries are those of the packet without them, wherever the history stands.
TEST_F(XMPReadTest, ALargePacketGivesTheEntriesOfItsReadPropertiesAlone)
{
    std::string history = "<hist:steps xmlns:hist=\"http://example.org/history/1.0/\"><rdf:Seq>";
    // 3 << 19 is 1,572,864 bytes, well above the megabyte (1,048,576) from which the reader leaves
    // properties out.
    while (history.size() < (3 << 19))
        history += "<rdf:li rdf:parseType=\"Resource\"><hist:operation>exposure</hist:operation>"
                   "<hist:params>0000803f</hist:params></rdf:li>";
    history += "</rdf:Seq></hist:steps>";
    const std::string struct_ = "<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\">"
                                "<Iptc4xmpCore:CiAdrCity>Lyon</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>";
    // The toolkit treats tiff:Artist as an alias of dc:creator. Its own namespace is not the one
    // its value ends up in, so a choice made by namespace could easily drop it.
    const std::string alias = "<tiff:Artist xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">Ann</tiff:Artist>";
    const std::string read = struct_ + "<xmp:Rating>4</xmp:Rating>" + langAlt("dc:title", "Dusk")
        + bag("dc:subject", { "sea", "boat" }) + alias + "<photoshop:City>Lyon</photoshop:City>";
    // The same reader on the small packet gives the reference, since that packet is below the size
    // at which anything is left out.
    std::vector<Entry> expected = readPacket(packet(read));
    // Guards the comparison: if the small packet gave nothing, equal results would prove nothing.
    ASSERT_GE(expected.size(), 6u);
    struct Case {
        const char* where;
        std::string body;
    };
    // The read properties begin with the struct, so cutting its length off the front puts the
    // history exactly between the struct and the rating.
    const Case cases[] = {
        { "first", history + read },
        { "among the read ones", struct_ + history + read.substr(struct_.size()) },
        { "last", read + history },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        bool answer = false;
        EXPECT_EQ(readPacket(packet(test.body), &answer), expected);
        EXPECT_TRUE(answer);
    }
}

TEST_F(XMPReadTest, BufferThatIsNoPacketAnswersFalseAndAppendsNothing)
{
    // Plain text, a packet that breaks off inside a start tag, and a buffer of length zero.
    for (std::string bad : { std::string("not xmp at all"), std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"), std::string() }) {
        // Starts as true, so the false expected below can only come from the reader.
        bool answer = true;
        EXPECT_TRUE(readPacket(bad, &answer).empty());
        EXPECT_FALSE(answer) << bad;
    }
}

TEST_F(XMPReadTest, SidecarEntriesComeBeforeThoseOfTheFileItself)
{
    std::string image = folder / "photo.jpg";
    writeFile(image, jpeg(16, 16));
    ASSERT_TRUE(embedPacket(image, packet(langAlt("dc:title", "B"))));
    std::string sidecarText = packet(langAlt("dc:title", "A"));
    // Found by its name alone: photo.xmp beside photo.jpg. Its title differs from the embedded
    // one, so the expected list shows which source each entry came from.
    writeFile(folder / "photo.xmp", sidecarText);

    std::vector<PreviewMetadata> entries;
    EXPECT_TRUE(XMPManager::extractToPreviewMetadata(String(image.c_str()), entries));
    // The sources are not merged: both titles are listed, each with its second entry, and the
    // sidecar's stand first.
    std::vector<Entry> expected {
        { 4, 0x0400000E, "dc:title", "A" },
        { 1, 0x02000205, "dc:title", "A" },
        { 4, 0x0400000E, "dc:title", "B" },
        { 1, 0x02000205, "dc:title", "B" },
    };
    EXPECT_EQ(plain(entries), expected);

    // As text, the sidecar stands as it is, not serialised again.
    std::string text;
    EXPECT_TRUE(XMPManager::extractXMP(String(image.c_str()), text));
    EXPECT_EQ(text, sidecarText);
}

TEST_F(XMPReadTest, FileWithoutSidecarGivesItsOwnPacket)
{
    std::string image = folder / "alone.jpg";
    writeFile(image, jpeg(16, 16));
    ASSERT_TRUE(embedPacket(image, packet("<photoshop:Credit>C</photoshop:Credit>")));

    std::vector<PreviewMetadata> entries;
    EXPECT_TRUE(XMPManager::extractToPreviewMetadata(String(image.c_str()), entries));
    EXPECT_EQ(plain(entries), (std::vector<Entry> { { 6, 0x05000006, "photoshop:Credit", "C" }, { 1, 0x0200026E, "photoshop:Credit", "C" } }));

    std::string text;
    EXPECT_TRUE(XMPManager::extractXMP(String(image.c_str()), text));
    // Only the property is looked for, not the packet's exact text, unlike the sidecar's text
    // above.
    EXPECT_NE(text.find("photoshop:Credit"), std::string::npos);
}

TEST_F(XMPReadTest, SidecarNamesAndFilesWithoutXMP)
{
    // A name whose only "." leads it has no extension: two such files never share ".xmp".
    const std::pair<const char*, const char*> names[] {
        { "/a/b/photo.jpg", "/a/b/photo.xmp" },
        { "/a/b/photo", "/a/b/photo.xmp" },
        { "/x/README", "/x/README.xmp" },
        { "/x/.profile", "/x/.profile.xmp" },
        { "/x/.bashrc", "/x/.bashrc.xmp" },
        { "/x/.hidden.jpg", "/x/.hidden.xmp" },
        { "/my.photos/scan", "/my.photos/scan.xmp" },
        { ".profile", ".profile.xmp" },
    };
    // Only a dot in the last part of the path, and not at its start, begins an extension: the one
    // in "/my.photos/scan" belongs to the folder, so the suffix is added and the folder's name
    // stays whole.
    for (auto [file, expected] : names)
        EXPECT_EQ(XMPManager::sidecarPath(file).asCString(), expected) << file;

    // A file that is its own sidecar is read twice.
    std::string sidecar = folder / "notes.xmp";
    writeFile(sidecar, "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + packet("<xmp:Rating>2</xmp:Rating>")
            + "<?xpacket end=\"w\"?>");
    std::vector<PreviewMetadata> entries;
    XMPManager::extractToPreviewMetadata(String(sidecar.c_str()), entries);
    // The packet holds one rating, which gives one entry per reading, so two entries mean two
    // readings.
    EXPECT_EQ(plain(entries).size(), 2u);

    std::string bare = folder / "bare.jpg";
    writeFile(bare, jpeg(8, 8));
    // The reader appends to the vector, so the two ratings above have to go before the check that
    // the bare image adds nothing.
    entries.clear();
    std::string text;
    EXPECT_FALSE(XMPManager::extractToPreviewMetadata(String(bare.c_str()), entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(XMPManager::extractXMP(String(bare.c_str()), text));
    EXPECT_FALSE(XMPManager::extractToPreviewMetadata(String((folder / "missing.jpg").c_str()), entries));
}

// Each thread fills a vector of its own, and the comparisons wait until both have been joined, so
// the reader is the only thing the threads share.
TEST_F(XMPReadTest, TwoThreadsReadingOneFileGetTheSameEntries)
{
    std::string image = folder / "shared.jpg";
    writeFile(image, jpeg(16, 16));
    ASSERT_TRUE(embedPacket(image, packet(bag("dc:subject", { "k1", "k2" }) + langAlt("dc:rights", "R"))));

    std::vector<PreviewMetadata> first, second;
    std::thread a([&] { XMPManager::extractToPreviewMetadata(String(image.c_str()), first); });
    std::thread b([&] { XMPManager::extractToPreviewMetadata(String(image.c_str()), second); });
    a.join();
    b.join();
    // Two properties with two entries each. The count also keeps two equally empty results from
    // passing as equal.
    EXPECT_EQ(plain(first).size(), 4u);
    EXPECT_EQ(plain(first), plain(second));
}

// digiKam and exiftool write tiff and exif properties beside the rating, in files that hold EXIF
// too: the toolkit's handler cannot match some with the EXIF and gives up on the file, and the
// rating was lost.
TEST_F(XMPReadTest, RatingBesideOtherNamespacesOfAFileWithEXIFIsRead)
{
    REQUIRE_PREREQUISITE(haveProgram("exiftool") && haveProgram("convert"), "exiftool or ImageMagick's convert");
    // -Make writes EXIF. The first line has EXIF and the rating alone, the next two add a tiff or
    // an exif property, and the last has the tiff property without an EXIF tag being set, so a
    // failure shows which combination is at fault.
    const char* taggings[] = {
        "-Make=Maker -XMP-xmp:Rating=4",
        "-Make=Maker -XMP-tiff:ImageDescription=x -XMP-xmp:Rating=4",
        "-Make=Maker -XMP-exif:UserComment=x -XMP-xmp:Rating=4",
        "-XMP-tiff:ImageDescription=x -XMP-xmp:Rating=4",
    };
    for (const char* tagging : taggings) {
        SCOPED_TRACE(tagging);
        std::string path = folder / "photo.jpg";
        // Each round makes the image anew over the former one, so no tag carries over from the
        // round before. exiftool runs only if convert succeeded, and -overwrite_original keeps it
        // from leaving a backup copy in the folder.
        ASSERT_EQ(std::system(("convert -size 16x16 xc:green '" + path + "' && exiftool -q -overwrite_original "
                                  + std::string(tagging) + " '" + path + "'").c_str()),
            0);
        std::vector<PreviewMetadata> entries;
        EXPECT_TRUE(XMPManager::extractToPreviewMetadata(String(path.c_str()), entries));
        auto rating = std::find_if(entries.begin(), entries.end(), [](const PreviewMetadata& entry) { return entry.id == 0x02001016; });
        // Has to stop the test here, because the next line would otherwise dereference the end of
        // the vector.
        ASSERT_NE(rating, entries.end());
        EXPECT_EQ(rating->value, "4");
    }
}

} // namespace
