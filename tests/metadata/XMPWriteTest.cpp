/*
 * Tests how metadata fields are written as XMP: into a parsed packet, into a sidecar file next to
 * the image, and into the image file itself. fieldsOf builds the input map, XMPManager writes it,
 * and the result is read back in two ways: readBack uses the project's own reader, while property
 * asks the toolkit for one exact path. In the map, a field with text replaces its property, an
 * empty text removes it, and an absent field leaves it alone. The file tests also check what must
 * survive a failed write, so they compare whole contents, folder listings, inode numbers and
 * permissions.
 */
#include "core/FileFaults.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFixtures.h"
#include "metadata/XMPHandles.h"
#include "metadata/XMPManager.h"
#include "metadata/XMPNamespaces.h"
#include "platform/TemporaryFolder.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace orvel;
using namespace MetadataFixtures;

namespace {

using Fields = MetadataFields;

// MetadataFields holds keys and not text, so each string goes through MBMetadata::stringToKey
// first. If an id is listed twice, the later text wins.
Fields fieldsOf(std::initializer_list<std::pair<const int, std::string>> values)
{
    Fields fields;
    for (auto& [id, text] : values)
        fields[id] = MBMetadata::stringToKey(String(text.c_str()));
    return fields;
}

// What the project's reader finds in a packet, field id -> text, without the IPTC twins.
std::map<int, std::string> readBack(const std::string& rdf)
{
    std::vector<PreviewMetadata> entries;
    XMPManager::extractToPreviewMetadata(rdf.data(), int(rdf.size()), entries);
    std::map<int, std::string> values;
    for (const PreviewMetadata& entry : entries) {
        // A field may also be reported as an IPTC entry. Skipping those keeps the exact map
        // comparisons in the tests limited to what the XMP holds. If an id occurs twice, the last
        // value stays.
        if (entry.type != PreviewMetadata_IPTC)
            values[entry.id] = entry.value.asCString();
    }
    return values;
}

std::string serialized(XmpPtr meta)
{
    XMPStringHandle text;
    // Leaves out the xpacket processing instructions around the XML, so the text holds just the
    // metadata itself.
    xmp_serialize_and_format(meta, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0, "", "", 0);
    return text.text();
}

std::string property(XmpPtr meta, const char* ns, const char* path)
{
    XMPStringHandle text;
    if (!xmp_get_property(meta, ns, path, text.get(), nullptr))
        return "<none>";
    return text.text();
}

// Parses the packet, writes the fields into it and hands it back.
class WrittenPacket {
public:
    // The packet must be parsed before the fields are written, since the update changes the parsed
    // object. Neither result is checked here, so a failure shows in the comparisons the test makes
    // afterwards.
    WrittenPacket(const std::string& rdf, const Fields& fields)
    {
        xmp_parse(m_meta.get(), rdf.data(), rdf.size());
        XMPManager::updateWithMetadata(m_meta.get(), fields);
    }
    // The pointer comes from m_meta, so use it only while this WrittenPacket exists.
    XmpPtr get() const { return m_meta.get(); }
    std::string text() const { return serialized(m_meta.get()); }

private:
    XMPMetaHandle m_meta;
};

// ASSERT_EQ returns from the function it stands in, which must be void. A failed convert is
// therefore reported here, but the calling test runs on without its picture.
void makeJpeg(const std::string& path)
{
    ASSERT_EQ(std::system(("convert -size 24x16 xc:teal '" + path + "'").c_str()), 0);
}

ino_t inodeOf(const std::string& path)
{
    // Zeroed first, so a path that stat cannot find gives inode 0 and not a random number.
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

class XMPWriteTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    TemporaryFolder folder;
};

} // namespace

TEST_F(XMPWriteTest, FieldsReplaceRemoveOrLeaveTheirProperties)
{
    std::string rdf = packet("<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\"><Iptc4xmpCore:CiAdrCity>Graz</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>"
        "<photoshop:City>Linz</photoshop:City><photoshop:Credit>Old</photoshop:Credit>"
        + langAlt("dc:title", "Alt") + bag("dc:subject", { "x" }));
    // One map covers the four outcomes: the rating is added, the empty city is removed, the title
    // is replaced, and the object name, which has no XMP property, changes nothing.
    WrittenPacket written(rdf,
        fieldsOf({ { StaticMetadata_IPTCXapRating, "3" }, { StaticMetadata_PSCITY, "" },
            { StaticMetadata_DCTITLE, "T" }, { StaticMetadata_IPTCObjectName, "IIM only" } }));
    std::map<int, std::string> back = readBack(written.text());
    // Compares the whole map, so a city that was not removed or an extra property fails the test
    // as surely as a wrong value.
    EXPECT_EQ(back, (std::map<int, std::string> { { StaticMetadata_IPTCXapRating, "3" }, { StaticMetadata_IPTCCoreContactCity, "Graz" },
                        { StaticMetadata_PSCREDIT, "Old" }, { StaticMetadata_DCTITLE, "T" }, { StaticMetadata_DCSUBJECT, "x" } }));
    // The contact fields the map does not hold stay as they were.
    EXPECT_EQ(property(written.get(), XMPNamespace::IPTCCore, "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity"), "Graz");
    // This packet has no contact structure, so writing one contact field has to create the
    // structure around it.
    WrittenPacket withoutContact(packet("<photoshop:City>Linz</photoshop:City>"), fieldsOf({ { StaticMetadata_IPTCCoreContactCity, "Wels" } }));
    EXPECT_EQ(property(withoutContact.get(), XMPNamespace::IPTCCore, "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity"), "Wels");
    // Nothing else is added.
    EXPECT_EQ(written.text().find("ModifyDate"), std::string::npos);
}

TEST_F(XMPWriteTest, EachEntryTypeIsWrittenInItsForm)
{
    struct Case {
        int field;
        std::string value;
        const char* path;
        const char* ns;
        std::string expected;
    };
    // Semicolons separate array items, and empty items are kept, so "Ann;;Bo" has an empty second
    // creator. Urgency is read as a leading number and limited to 1 to 8: "0", "-3" and "high"
    // give 1, while " 12th" is read as 12 and gives 8. Ratings have no such limit, so 7 stays 7.
    // Dates with dots put the day first: 3.4.2008 is 3 April.
    const Case cases[] = {
        { StaticMetadata_DCSUBJECT, "a;b;c", "dc:subject[3]", XMPNamespace::DublinCore, "c" },
        { StaticMetadata_DCSUBJECT, "a;", "dc:subject[2]", XMPNamespace::DublinCore, "" },
        { StaticMetadata_DCSUBJECT, "a;", "dc:subject[3]", XMPNamespace::DublinCore, "<none>" },
        { StaticMetadata_DCCREATOR, "Ann;;Bo", "dc:creator[2]", XMPNamespace::DublinCore, "" },
        { StaticMetadata_DCTITLE, "T", "dc:title[1]", XMPNamespace::DublinCore, "T" },
        { StaticMetadata_DCTITLE, "T", "dc:title[2]", XMPNamespace::DublinCore, "<none>" },
        { StaticMetadata_PSURGENCY, "5", "photoshop:Urgency", XMPNamespace::Photoshop, "5" },
        { StaticMetadata_PSURGENCY, "0", "photoshop:Urgency", XMPNamespace::Photoshop, "1" },
        { StaticMetadata_PSURGENCY, "-3", "photoshop:Urgency", XMPNamespace::Photoshop, "1" },
        { StaticMetadata_PSURGENCY, "high", "photoshop:Urgency", XMPNamespace::Photoshop, "1" },
        { StaticMetadata_PSURGENCY, " 12th", "photoshop:Urgency", XMPNamespace::Photoshop, "8" },
        { StaticMetadata_DCDATE, "3.4.2008 10:20:30", "dc:date[1]", XMPNamespace::DublinCore, "2008-04-03T10:20:30" },
        { StaticMetadata_DCDATE, "3.4.2008 10:20:30", "dc:date[2]", XMPNamespace::DublinCore, "<none>" },
        { StaticMetadata_PSDATECREATED, "2011-12-01T08:09:10", "photoshop:DateCreated", XMPNamespace::Photoshop, "2011-12-01T08:09:10" },
        { StaticMetadata_IPTCCoreContactCity, "Graz", "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity", XMPNamespace::IPTCCore, "Graz" },
        { StaticMetadata_IPTCXapRating, "7", "xmp:Rating", XMPNamespace::Basic, "7" },
    };
    // The packet already has a title and a subject, so the cases also show that old items are
    // replaced and not added to. The subject is deliberately stored as an ordered Seq.
    std::string rdf = packet(langAlt("dc:title", "Old") + "<dc:subject><rdf:Seq><rdf:li>z</rdf:li></rdf:Seq></dc:subject>");
    for (const Case& c : cases) {
        // Each case starts from a fresh parse of the same packet, so no case sees what another has
        // written.
        WrittenPacket written(rdf, fieldsOf({ { c.field, c.value } }));
        EXPECT_EQ(property(written.get(), c.ns, c.path), c.expected) << c.path << " from " << c.value;
    }
    // A subject belongs in an unordered Bag. Writing must therefore change the array's form as
    // well as its items, which the options below reveal.
    WrittenPacket subject(rdf, fieldsOf({ { StaticMetadata_DCSUBJECT, "a;b" } }));
    uint32_t options = 0;
    XMPStringHandle ignored;
    ASSERT_TRUE(xmp_get_property(subject.get(), XMPNamespace::DublinCore, "dc:subject", ignored.get(), &options));
    EXPECT_TRUE(XMP_IS_PROP_ARRAY(options));
    EXPECT_FALSE(XMP_IS_ARRAY_ORDERED(options));
}

TEST_F(XMPWriteTest, ValueThatCannotBeWrittenLeavesTheOldProperty)
{
    std::string rdf = packet("<photoshop:DateCreated>2011-12-01T08:09:10</photoshop:DateCreated>"
        "<dc:date><rdf:Seq><rdf:li>2001-02-03T04:05:06</rdf:li></rdf:Seq></dc:date>");
    // Neither text is a date. Both a simple property and an array are tried, because a writer that
    // cleared dc:date before it had understood the new text would lose the old item.
    for (const char* text : { "soon", "2011-99-99Tx" }) {
        WrittenPacket written(rdf, fieldsOf({ { StaticMetadata_PSDATECREATED, text }, { StaticMetadata_DCDATE, text } }));
        EXPECT_EQ(property(written.get(), XMPNamespace::Photoshop, "photoshop:DateCreated"), "2011-12-01T08:09:10") << text;
        EXPECT_EQ(property(written.get(), XMPNamespace::DublinCore, "dc:date[1]"), "2001-02-03T04:05:06") << text;
    }
}

TEST_F(XMPWriteTest, ArrayPropertiesOfSimpleFieldsReadTheirItems)
{
    std::string rdf = packet("<dc:date><rdf:Seq><rdf:li>2001-02-03T04:05:06</rdf:li></rdf:Seq></dc:date>");
    // dc:date is stored as an array, though the field holds a single text. The reader has to fetch
    // the item, as the array node itself has no text.
    EXPECT_EQ(readBack(rdf)[StaticMetadata_DCDATE], "2001-02-03T04:05:06");
    WrittenPacket written(rdf, fieldsOf({ { StaticMetadata_DCDATE, "2009-01-02T03:04:05" } }));
    EXPECT_EQ(readBack(written.text())[StaticMetadata_DCDATE], "2009-01-02T03:04:05");
}

TEST_F(XMPWriteTest, SidecarIsCreatedOnlyWhenAskedAndNeverReplacedByGarbage)
{
    // The image file is never created. The sidecar's path comes from the name alone, with the
    // extension replaced: shot.dat gives shot.xmp.
    std::string image = folder / "shot.dat";
    Fields fields = fieldsOf({ { StaticMetadata_PSCITY, "Turku" } });
    // With true as the last argument, just an existing sidecar is updated. A missing one gives
    // false and no file, while false as the argument allows it to be created.
    EXPECT_FALSE(XMPManager::updateSidecarMetadata(String(image.c_str()), fields, true));
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.xmp"));
    EXPECT_TRUE(XMPManager::updateSidecarMetadata(String(image.c_str()), fields, false));
    EXPECT_EQ(readBack(contentsOf(folder / "shot.xmp")).at(StaticMetadata_PSCITY), "Turku");

    // An existing sidecar keeps what the map does not touch.
    EXPECT_TRUE(XMPManager::updateSidecarMetadata(String(image.c_str()), fieldsOf({ { StaticMetadata_PSCREDIT, "Me" } }), true));
    auto back = readBack(contentsOf(folder / "shot.xmp"));
    EXPECT_EQ(back.at(StaticMetadata_PSCITY), "Turku");
    EXPECT_EQ(back.at(StaticMetadata_PSCREDIT), "Me");

    // Creation is allowed in this call, but text that does not parse must not be taken for a
    // missing sidecar. The call fails and the bytes stay as they are.
    writeFile(folder / "broken.xmp", std::string("<x:xmpmeta><rdf:RDF><unclosed"));
    EXPECT_FALSE(XMPManager::updateSidecarMetadata(String((folder / "broken.tif").c_str()), fields, false));
    EXPECT_EQ(contentsOf(folder / "broken.xmp"), "<x:xmpmeta><rdf:RDF><unclosed");

    // A name without extension gets ".xmp" appended.
    EXPECT_TRUE(XMPManager::updateSidecarMetadata(String((folder / "plain").c_str()), fields, false));
    EXPECT_TRUE(std::filesystem::exists(folder / "plain.xmp"));
}

TEST_F(XMPWriteTest, JpegGetsItsOwnPacketSafelyAndItsSidecarOnlyWhenThere)
{
    std::string alone = folder / "alone.jpg", paired = folder / "paired.jpg";
    makeJpeg(alone);
    makeJpeg(paired);
    // Gives one of the two pictures a sidecar in advance, with a credit that the later update does
    // not mention and so has to keep.
    XMPManager::updateSidecarMetadata(String(paired.c_str()), fieldsOf({ { StaticMetadata_PSCREDIT, "Side" } }), false);
    // Taken before the update. The new file is made while the old one still exists, so the two
    // cannot share an inode number, and a changed number proves a replacement.
    ino_t before = inodeOf(alone);
    Fields fields = fieldsOf({ { StaticMetadata_DCTITLE, "Harbour" }, { StaticMetadata_DCSUBJECT, "boat;sea" } });
    XMPManager::updateWithMetadata(String(alone.c_str()), fields);
    XMPManager::updateWithMetadata(String(paired.c_str()), fields);

    EXPECT_FALSE(std::filesystem::exists(folder / "alone.xmp"));
    // Written to a new file that replaced the old one: a failure would have left the original.
    EXPECT_NE(inodeOf(alone), before);
    std::string inFile;
    // Moves the sidecar out of reach, so the values found in the loop can only come from the
    // packet inside each JPEG.
    std::filesystem::rename(folder / "paired.xmp", folder / "paired.side");
    for (const std::string& path : { alone, paired }) {
        std::vector<PreviewMetadata> entries;
        EXPECT_TRUE(XMPManager::extractToPreviewMetadata(String(path.c_str()), entries)) << path;
        std::map<int, std::string> found;
        for (auto& entry : entries)
            found[entry.id] = entry.value.asCString();
        EXPECT_EQ(found[StaticMetadata_DCTITLE], "Harbour") << path;
        EXPECT_EQ(found[StaticMetadata_DCSUBJECT], "boat;sea") << path;
    }
    auto side = readBack(contentsOf(folder / "paired.side"));
    EXPECT_EQ(side.at(StaticMetadata_DCTITLE), "Harbour");
    EXPECT_EQ(side.at(StaticMetadata_PSCREDIT), "Side");
    // The exit status shows that ImageMagick can still read the picture after the packet went in.
    EXPECT_EQ(std::system(("identify '" + alone + "' >/dev/null 2>&1").c_str()), 0);
    // The check that needs exiftool comes last, so the ones before it do not depend on the program
    // being installed.
    REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
    // A pipeline's status is that of its last command, here grep. Its -x option demands that the
    // whole line be "Harbour".
    EXPECT_EQ(std::system(("exiftool -s3 -XMP-dc:Title '" + alone + "' | grep -qx Harbour").c_str()), 0);
}

TEST_F(XMPWriteTest, FileTheToolkitCannotUpdateGetsASidecarAndStaysAsItWas)
{
    std::string notes = folder / "notes.txt";
    writeFile(notes, std::string("plain words, no packet"));
    // No sidecar existed before, yet one is made here, unlike for alone.jpg above: a file that
    // cannot hold the packet itself needs another place for the fields.
    XMPManager::updateWithMetadata(String(notes.c_str()), fieldsOf({ { StaticMetadata_PSHEADLINE, "News" } }));
    EXPECT_EQ(contentsOf(notes), "plain words, no packet");
    EXPECT_EQ(readBack(contentsOf(folder / "notes.xmp")).at(StaticMetadata_PSHEADLINE), "News");

    // A broken sidecar stays broken, while the file's own packet is still written.
    std::string photo = folder / "photo.jpg";
    makeJpeg(photo);
    writeFile(folder / "photo.xmp", std::string("not xmp"));
    XMPManager::updateWithMetadata(String(photo.c_str()), fieldsOf({ { StaticMetadata_PSHEADLINE, "News" } }));
    EXPECT_EQ(contentsOf(folder / "photo.xmp"), "not xmp");
    std::string packetText;
    // The broken sidecar goes first, so the packet that is read next must be the one inside the
    // photograph.
    std::filesystem::remove(folder / "photo.xmp");
    ASSERT_TRUE(XMPManager::extractXMP(String(photo.c_str()), packetText));
    EXPECT_EQ(readBack(packetText).at(StaticMetadata_PSHEADLINE), "News");
}

TEST_F(XMPWriteTest, InFileWriteReplacesTheFileWholeOrNotAtAll)
{
    std::string photo = folder / "photo.jpg";
    makeJpeg(photo);
    std::filesystem::permissions(photo, std::filesystem::perms(0640));
    std::string original = contentsOf(photo);
    // Lists the names sorted, because directory_iterator gives them in no fixed order. Comparing
    // the full list reveals a temporary copy left behind under whatever name.
    auto namesInFolder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    Fields fields = fieldsOf({ { StaticMetadata_PSCITY, "Turku" } });

    // A write that fails at any step leaves the photograph as it was, and no copy behind; the
    // fields go to a sidecar instead.
    for (FileStep step : { FileStep::create, FileStep::write, FileStep::sync, FileStep::rename }) {
        // Each round makes one step of replacing the file fail as if the disk were full. The fault
        // is tied to photo.jpg, as the sidecar must still be written in the same call.
        FileFaults::failNext(step, 1, ENOSPC, "photo.jpg");
        XMPManager::updateWithMetadata(String(photo.c_str()), fields);
        // Cleared before the checks, so that a fault which was not used up cannot reach the next
        // round.
        FileFaults::clear();
        EXPECT_EQ(contentsOf(photo), original) << int(step);
        EXPECT_EQ(namesInFolder(), (std::vector<std::string> { "photo.jpg", "photo.xmp" })) << int(step);
        // Without this, the sidecar of one round would satisfy the check in the next, and the
        // listing after the successful write would not be photo.jpg alone.
        std::filesystem::remove(folder / "photo.xmp");
    }

    // With no fault set, the write succeeds and leaves no sidecar.
    EXPECT_TRUE(XMPManager::updateWithMetadata(String(photo.c_str()), fields));
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "photo.jpg" });
    // The photograph is now a new file, so its mode of 0640 is kept only if the writer copies it
    // over. The mask limits the comparison to the permission bits.
    EXPECT_EQ(std::filesystem::status(photo).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
    std::string packet;
    ASSERT_TRUE(XMPManager::extractXMP(String(photo.c_str()), packet));
    EXPECT_EQ(readBack(packet).at(StaticMetadata_PSCITY), "Turku");
}
