#include "core/FileFaults.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/XMPEditFaults.h"
#include "metadata/XMPManager.h"
#include "metadata/XMPNamespaces.h"
#include "ExifToolTags.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

MBMetadata recordOf(const std::map<int, std::string>& values)
{
    MBMetadata record;
    for (const auto& [id, text] : values)
        record.fields[id] = MBMetadata::stringToKey(String(text.c_str()));
    return record;
}

std::set<int> idsOf(const std::map<int, std::string>& values)
{
    std::set<int> ids;
    for (const auto& each : values)
        ids.insert(each.first);
    return ids;
}

MetadataWriteResult writeFields(const fs::path& path, const std::map<int, std::string>& values)
{
    MBMetadata record = recordOf(values);
    return MetadataFileWriter::write(String(path.c_str()), record, idsOf(values));
}

// A JPEG segment: marker, length, payload.
std::string segment(uint8_t marker, const std::string& payload)
{
    size_t length = payload.size() + 2;
    return std::string { char(0xFF), char(marker), char(length >> 8), char(length & 0xFF) } + payload;
}

std::string xmpSegment(const std::string& packet) { return segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet); }

// The JPEG with `inserted` right after its SOI.
std::string afterSOI(const std::string& jpeg, const std::string& inserted) { return jpeg.substr(0, 2) + inserted + jpeg.substr(2); }

// What other programs write and the XMP toolkit refuses to read whole: two descriptions without
// rdf:about, one property given twice, an encoding declaration, tabs.
const std::string otherProgramsPacket = R"(<?xpacket begin="﻿" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
	<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:lr="http://ns.adobe.com/lightroom/1.0/">
		<dc:subject><rdf:Bag><rdf:li>Gärten</rdf:li><rdf:li>Rosen</rdf:li></rdf:Bag></dc:subject>
		<lr:hierarchicalSubject><rdf:Bag><rdf:li>Orte|Gärten</rdf:li></rdf:Bag></lr:hierarchicalSubject>
	</rdf:Description>
	<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/"
	   xmpMM:DocumentID="xmp.did:1234" xmlns:exif="http://ns.adobe.com/exif/1.0/" exif:GPSLatitude="52,31.0N">
		<dc:creator><rdf:Seq><rdf:li>Anna Ä</rdf:li></rdf:Seq></dc:creator>
		<dc:rights><rdf:Alt><rdf:li xml:lang="x-default">© Anna</rdf:li></rdf:Alt></dc:rights>
	</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

class MetadataFileWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("metadata-writer-" + std::to_string(::getpid()) + "-"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        plainJpeg = folder / "plain.jpg";
        run("convert -size 64x48 xc:gray +noise Random -quality 80 '" + plainJpeg.string() + "'");
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path plainJpeg;
};

} // namespace

TEST_F(MetadataFileWriterTest, ARatingChangesNothingElseThatOtherProgramsWrote)
{
    fs::path photo = folder / "tagged.jpg";
    fs::copy_file(plainJpeg, photo);
    run("exiftool -overwrite_original -codedcharacterset=utf8 -IPTC:Keywords=Gärten -IPTC:Keywords=Rosen"
        " -IPTC:TimeCreated=10:11:12+02:00 -IPTC:DigitalCreationDate=2020:01:02 -IPTC:DigitalCreationTime=10:11:12"
        " -IPTC:By-line=Anna -IPTC:Caption-Abstract='Ein Garten' -XMP-dc:Subject=Gärten -XMP-dc:Subject=Rosen"
        " -XMP-lr:HierarchicalSubject='Orte|Gärten' -XMP-dc:Creator=Anna -XMP-dc:Rights='© Anna'"
        " -XMP-dc:Description='Ein Garten' -XMP-xmp:Label=Red -XMP-exif:GPSLatitude=52.5 -XMP-exif:GPSLatitudeRef=N"
        " -XMP-tiff:Make=Other -XMP-photoshop:DateCreated='2020:01:02 10:11:12.345+02:00' -EXIF:Artist=Anna"
        " -EXIF:DateTimeOriginal='2020:01:02 10:11:12' '" + photo.string() + "'");
    auto before = tagsOf(photo);
    ASSERT_TRUE(before.count("XMP-tiff:Make"));

    MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCXapRating, "3" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    auto after = tagsOf(photo);
    EXPECT_EQ(changedTags(before, after), std::set<std::string> { "XMP-xmp:Rating" });
    EXPECT_EQ(after["XMP-xmp:Rating"], "3");
}

TEST_F(MetadataFileWriterTest, APacketTheToolkitCannotReadWholeKeepsEveryProperty)
{
    fs::path photo = folder / "other.jpg";
    writeFile(photo, afterSOI(contentsOf(plainJpeg), xmpSegment(otherProgramsPacket)));
    auto before = tagsOf(photo);
    ASSERT_TRUE(before.count("XMP-lr:HierarchicalSubject"));

    MetadataWriteResult result = writeFields(photo,
        { { StaticMetadata_IPTCXapRating, "2" }, { StaticMetadata_DCTITLE, "Grüner Garten" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    auto after = tagsOf(photo);
    EXPECT_EQ(changedTags(before, after), (std::set<std::string> { "XMP-xmp:Rating", "XMP-dc:Title" }));
    EXPECT_EQ(after["XMP-dc:Title"], "\"Grüner Garten\"");
}

TEST_F(MetadataFileWriterTest, FillBytesAndUnknownSegmentsStayAndTheImageDataIsUntouched)
{
    std::string jpeg = contentsOf(plainJpeg);
    std::string unknown = segment(0xE5, "their own data");
    // Fill bytes before the segment that follows SOI are allowed by the JPEG standard.
    std::string odd = jpeg.substr(0, 2) + unknown + std::string(3, char(0xFF)) + jpeg.substr(2);
    fs::path photo = folder / "odd.jpg";
    writeFile(photo, odd);
    size_t imageData = odd.find("\xFF\xDA");

    MetadataWriteResult result = writeFields(photo, { { StaticMetadata_DCSUBJECT, "a;b" } });
    ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    std::string written = contentsOf(photo);
    EXPECT_NE(written.find(unknown + std::string(3, char(0xFF))), std::string::npos);
    EXPECT_EQ(written.substr(written.find("\xFF\xDA")), odd.substr(imageData));
    EXPECT_EQ(tagsOf(photo)["XMP-dc:Subject"], R"(["a","b"])");
}

TEST_F(MetadataFileWriterTest, ExtendedXMPIsKept)
{
    fs::path photo = folder / "extended.jpg";
    fs::copy_file(plainJpeg, photo);
    std::string longText(70000, 'x');
    writeFile(folder / "long.txt", longText);
    run("exiftool -overwrite_original '-XMP-dc:Description<=" + (folder / "long.txt").string() + "' '" + photo.string() + "'");
    auto before = tagsOf(photo);
    ASSERT_TRUE(before.count("XMP-xmpNote:HasExtendedXMP"));

    MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCXapRating, "4" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    EXPECT_EQ(changedTags(before, tagsOf(photo)), std::set<std::string> { "XMP-xmp:Rating" });
}

TEST_F(MetadataFileWriterTest, PngAndTiffKeepTheirOtherMetadataAndTheirPixels)
{
    for (const char* name : { "a.png", "b.tif" }) {
        SCOPED_TRACE(name);
        for (bool withXMP : { true, false }) {
            fs::path image = folder / (std::string(withXMP ? "x" : "n") + name);
            run("convert '" + plainJpeg.string() + "' '" + image.string() + "'");
            if (withXMP)
                run("exiftool -overwrite_original -XMP-dc:Subject=Gärten -XMP-xmp:Label=Blue -XMP-dc:Creator=Anna '"
                    + image.string() + "'");
            std::string pixels = output("identify -format '%#' '" + image.string() + "'");
            auto before = tagsOf(image);

            MetadataWriteResult result = writeFields(image, { { StaticMetadata_IPTCXapRating, "5" } });
            EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
            auto after = tagsOf(image);
            std::set<std::string> changed = changedTags(before, after);
            EXPECT_TRUE(changed.count("XMP-xmp:Rating"));
            for (const std::string& tag : changed)
                EXPECT_TRUE(tag == "XMP-xmp:Rating" || !withXMP && tag.rfind("XMP-x:", 0) == 0
                    || tag == "File:FileSize") << tag;
            EXPECT_EQ(output("identify -format '%#' '" + image.string() + "'"), pixels);
        }
    }
}

TEST_F(MetadataFileWriterTest, ATiffPacketThatStillFitsIsRewrittenWhereItStands)
{
    fs::path image = folder / "tagged.tif";
    run("convert '" + plainJpeg.string() + "' '" + image.string() + "'");
    run("exiftool -overwrite_original -XMP-dc:Subject=Gärten -XMP-photoshop:City=Bonn -EXIF:Artist=Anna '" + image.string() + "'");
    std::string pixels = output("identify -format '%#' '" + image.string() + "'");
    auto before = tagsOf(image);
    // Written with room to spare, the packet takes every rating where it stands.
    const auto size = fs::file_size(image);
    for (const char* rating : { "1", "2", "5", "3" }) {
        ASSERT_EQ(writeFields(image, { { StaticMetadata_IPTCXapRating, rating } }).where, MetadataWriteResult::Where::File);
        EXPECT_EQ(fs::file_size(image), size) << rating;
    }
    auto after = tagsOf(image);
    EXPECT_EQ(after["XMP-xmp:Rating"], "3");
    for (const std::string& tag : changedTags(before, after))
        EXPECT_TRUE(tag == "XMP-xmp:Rating" || tag == "File:FileSize") << tag;
    EXPECT_EQ(output("identify -format '%#' '" + image.string() + "'"), pixels);
}

namespace {

// The type exiftool reads for a tag of the first directory ("int8u", "int32u", ...), empty when
// the tag is missing.
std::string tiffTagType(const fs::path& image, const std::string& tag)
{
    std::string dump = output("exiftool -v3 '" + image.string() + "'");
    size_t at = dump.find("Tag " + tag + " (");
    if (at == std::string::npos)
        return { };
    size_t type = dump.find("bytes, ", at) + 7;
    return dump.substr(type, dump.find_first_of("[)", type) - type);
}

std::string warningsOf(const fs::path& file) { return output("exiftool -validate -warning -a -s3 '" + file.string() + "'"); }

} // namespace

TEST_F(MetadataFileWriterTest, ATiffsIPTCIsEditedAsAJpegsAndItsTagsKeepTheirTypes)
{
    const struct {
        const char* name;
        const char* made;
        // What exiftool gives each tag that it writes.
        const char* xmpType;
        const char* iptcType;
    } cases[] = {
        { "tagged.tif", "-IPTC:City=Alt -IPTC:Keywords=Rosen -XMP:Rating=2", "int8u", "int32u" },
        { "big-endian.tif", "-IPTC:City=Alt -IPTC:Keywords=Rosen -XMP:Rating=2", "int8u", "int32u" },
        // Photoshop's resources keep the IPTC digest, which other programs check against the record.
        { "digest.tif", "-IPTC:City=Alt -IPTC:Keywords=Rosen -XMP:Rating=2", "int8u", "int32u" },
        { "iptc-only.tif", "-IPTC:City=Alt -IPTC:Keywords=Rosen", "", "int32u" },
        { "plain.tif", "", "", "" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::path image = folder / each.name;
        std::string endian = std::string(each.name).starts_with("big") ? "-endian MSB " : "";
        run("convert '" + plainJpeg.string() + "' " + endian + "'" + image.string() + "'");
        if (*each.made)
            run("exiftool -overwrite_original " + std::string(each.made) + " '" + image.string() + "'");
        // The digest of the record as it is then, not as it was before the command.
        if (std::string(each.name) == "digest.tif")
            run("exiftool -overwrite_original -Photoshop:IPTCDigest=new '" + image.string() + "'");
        ASSERT_EQ(tiffTagType(image, "0x02bc"), each.xmpType);
        ASSERT_EQ(tiffTagType(image, "0x83bb"), each.iptcType);
        std::string pixels = output("identify -format '%#' '" + image.string() + "'");
        std::string warnings = warningsOf(image);
        auto before = tagsOf(image);

        // The headline and its twin go wherever the file keeps them; a new tag takes exiftool's type.
        MetadataWriteResult result = writeFields(image, { { StaticMetadata_PSHEADLINE, "Neu" }, { StaticMetadata_IPTCXapRating, "4" } });
        ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        auto after = tagsOf(image);
        bool hadIPTC = *each.iptcType;
        EXPECT_EQ(after["XMP-photoshop:Headline"], "\"Neu\"");
        EXPECT_EQ(after["XMP-xmp:Rating"], "4");
        EXPECT_EQ(after.count("IPTC:Headline"), hadIPTC ? 1u : 0u);
        if (hadIPTC) {
            EXPECT_EQ(after["IPTC:Headline"], "\"Neu\"");
        }
        // A new XMP tag is made, so its tag entry, and the file grows.
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "XMP-photoshop:Headline" || tag == "XMP-xmp:Rating" || tag == "IPTC:Headline" || tag == "File:FileSize"
                || tag.rfind("XMP-x:", 0) == 0 || tag == "Photoshop:IPTCDigest")
                << tag;
        EXPECT_EQ(tiffTagType(image, "0x02bc"), "int8u");
        EXPECT_EQ(tiffTagType(image, "0x83bb"), each.iptcType);
        EXPECT_EQ(warningsOf(image), warnings);

        // An IPTC-IIM field reaches a TIFF file without IPTC too, in a tag of its own, and a
        // record that outgrows its room moves after the file's end.
        std::string caption(1500, 'c');
        result = writeFields(image, { { StaticMetadata_IPTCCity, "Bonn" }, { StaticMetadata_IPTCCaptionAbstract, caption } });
        ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        after = tagsOf(image);
        EXPECT_EQ(after["IPTC:City"], "\"Bonn\"");
        EXPECT_EQ(after["IPTC:Caption-Abstract"], "\"" + caption + "\"");
        if (hadIPTC) {
            EXPECT_EQ(after["IPTC:Keywords"], "\"Rosen\"");
            EXPECT_EQ(after["IPTC:Headline"], "\"Neu\"");
        }
        EXPECT_EQ(tiffTagType(image, "0x83bb"), "int32u");
        EXPECT_EQ(warningsOf(image), warnings);
        EXPECT_EQ(output("identify -format '%#' '" + image.string() + "'"), pixels);
    }
}

TEST_F(MetadataFileWriterTest, ATiffWhoseIPTCTagIsDamagedKeepsItAndTakesOnlyItsXMP)
{
    fs::path image = folder / "damaged.tif";
    run("convert '" + plainJpeg.string() + "' -endian LSB '" + image.string() + "'");
    run("exiftool -overwrite_original -IPTC:City=Alt -XMP-dc:Creator=Anna '" + image.string() + "'");
    // The IPTC tag's entry in the first directory declares far more values than the file holds.
    std::string bytes = contentsOf(image);
    auto read32 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
                                       | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24; };
    size_t directory = read32(4);
    size_t entries = uint8_t(bytes[directory]) | size_t(uint8_t(bytes[directory + 1])) << 8;
    bool patched = false;
    for (size_t entry = directory + 2; entry < directory + 2 + entries * 12; entry += 12) {
        if (uint8_t(bytes[entry]) == 0xBB && uint8_t(bytes[entry + 1]) == 0x83) {
            bytes.replace(entry + 4, 4, "\xFF\xFF\xFF\x3F", 4);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    writeFile(image, bytes);

    MetadataWriteResult result = writeFields(image, { { StaticMetadata_IPTCCity, "Neu" } });
    EXPECT_EQ(contentsOf(image), bytes);
    EXPECT_NE(result.message.find("IPTC"), std::string::npos) << result.message;
    EXPECT_EQ(result.written.count(StaticMetadata_IPTCCity), 0u);

    result = writeFields(image, { { StaticMetadata_IPTCXapRating, "3" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    EXPECT_EQ(output("exiftool -s3 -XMP-xmp:Rating '" + image.string() + "'"), "3\n");
}

TEST_F(MetadataFileWriterTest, EveryJpegTakesTheIPTCEditWhateverItsName)
{
    for (const char* name : { "a.jpg", "b.JPEG", "c.jpeg" }) {
        SCOPED_TRACE(name);
        fs::path photo = folder / name;
        fs::copy_file(plainJpeg, photo);
        run("exiftool -overwrite_original -IPTC:City=Alt -XMP-photoshop:City=Alt -IPTC:Keywords=Rosen '" + photo.string() + "'");
        auto before = tagsOf(photo);
        MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCCity, "Neu" } });
        EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        auto after = tagsOf(photo);
        EXPECT_EQ(after["IPTC:City"], "\"Neu\"");
        EXPECT_EQ(after["XMP-photoshop:City"], "\"Neu\"");
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "IPTC:City" || tag == "XMP-photoshop:City" || tag == "File:FileSize") << tag;
    }
}

TEST_F(MetadataFileWriterTest, IPTCValuesAreCutToTheirDatasetWhileXMPKeepsThemWhole)
{
    const struct {
        int field;
        const char* iptcTag;
        const char* xmpTag;
        size_t maximum;
    } cases[] = {
        { StaticMetadata_IPTCCity, "IPTC:City", "XMP-photoshop:City", 32 },
        { StaticMetadata_IPTCHeadline, "IPTC:Headline", "XMP-photoshop:Headline", 256 },
        { StaticMetadata_IPTCCredit, "IPTC:Credit", "XMP-photoshop:Credit", 32 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.iptcTag);
        fs::path photo = folder / "long.jpg";
        fs::remove(photo);
        fs::copy_file(plainJpeg, photo);
        // A file with a packet takes the XMP twin of an IPTC-IIM field.
        run("exiftool -overwrite_original -XMP-dc:Creator=Anna '" + photo.string() + "'");
        std::string warnings = warningsOf(photo);
        // "ö" takes two bytes and straddles the maximum.
        std::string value = std::string(each.maximum - 1, 'a') + "ö" + "tail";
        MetadataWriteResult result = writeFields(photo, { { each.field, value } });
        ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        auto tags = tagsOf(photo);
        EXPECT_EQ(tags[each.iptcTag], "\"" + std::string(each.maximum - 1, 'a') + "\"");
        EXPECT_EQ(tags[each.xmpTag], "\"" + value + "\"");
        EXPECT_EQ(warningsOf(photo), warnings);
    }
}

TEST_F(MetadataFileWriterTest, AWriteStartsFromTheFileAsItIsAndKeepsWhatAnotherProgramWroteMeanwhile)
{
    fs::path photo = folder / "shared.jpg";
    fs::copy_file(plainJpeg, photo);
    ASSERT_EQ(writeFields(photo, { { StaticMetadata_DCTITLE, "Eins" } }).where, MetadataWriteResult::Where::File);
    run("exiftool -overwrite_original -City=Köln '" + photo.string() + "'");
    auto before = tagsOf(photo);
    ASSERT_EQ(writeFields(photo, { { StaticMetadata_DCTITLE, "Zwei" } }).where, MetadataWriteResult::Where::File);
    auto after = tagsOf(photo);
    EXPECT_EQ(after["XMP-dc:Title"], "\"Zwei\"");
    // The city keeps its value, read as other programs read it: its letters beyond ASCII may
    // have been carried into UTF-8, declared so.
    for (const std::string& tag : changedTags(before, after))
        EXPECT_TRUE(tag == "XMP-dc:Title" || tag == "IPTC:ObjectName" || tag == "IPTC:CodedCharacterSet" || tag == "File:FileSize")
            << tag;
    EXPECT_EQ(output("exiftool -s3 -City '" + photo.string() + "'"), "Köln\n");
}

TEST_F(MetadataFileWriterTest, AnotherProgramsWriteInsideOneWriteIsKeptAndTheWriteStartsAgainOrFails)
{
    fs::path raw = folder / "scan.nef";
    run("convert '" + plainJpeg.string() + "' 'tiff:" + raw.string() + "'");
    const struct {
        const char* name;
        // The file another program writes: the picture, or the sidecar of a raw file.
        fs::path changed;
        // How it writes it: a new file renamed over the old one, or the old one rewritten in place.
        const char* how;
        int changes;
        MetadataWriteResult::Where where;
    } cases[] = {
        { "in the file, renamed", folder / "photo.jpg", "-overwrite_original", 1, MetadataWriteResult::Where::File },
        { "in the file, in place", folder / "photo.jpg", "-overwrite_original_in_place", 1, MetadataWriteResult::Where::File },
        { "in the file, every time", folder / "photo.jpg", "-overwrite_original", 5, MetadataWriteResult::Where::Failed },
        { "in the sidecar, renamed", folder / "scan.xmp", "-overwrite_original", 1, MetadataWriteResult::Where::Sidecar },
        { "in the sidecar, in place", folder / "scan.xmp", "-overwrite_original_in_place", 1, MetadataWriteResult::Where::Sidecar },
        { "in the sidecar, every time", folder / "scan.xmp", "-overwrite_original", 5, MetadataWriteResult::Where::Failed },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::path written = each.changed.extension() == ".xmp" ? raw : folder / "photo.jpg";
        fs::remove(folder / "photo.jpg");
        fs::remove(folder / "scan.xmp");
        fs::copy_file(plainJpeg, folder / "photo.jpg");
        ASSERT_NE(writeFields(written, { { StaticMetadata_PSCITY, "Innen" } }).where, MetadataWriteResult::Where::Failed);
        ASSERT_TRUE(fs::exists(each.changed));
        int city = 0;
        FileFaults::changeBeforeReplace(
            [&](const std::string& target) {
                run("exiftool -q " + std::string(each.how) + " -XMP-photoshop:City=Außen" + std::to_string(++city) + " '"
                    + target + "'");
            },
            each.changes, each.changed.filename().string());

        MetadataWriteResult result = writeFields(written, { { StaticMetadata_PSHEADLINE, "Neu" } });
        FileFaults::clear();
        EXPECT_EQ(result.where, each.where) << result.message;
        EXPECT_TRUE(result.changedByOthers);
        // The other program's write is never lost; the headline is there exactly when the write says so.
        EXPECT_EQ(output("exiftool -s3 -XMP-photoshop:City '" + each.changed.string() + "'"), "Außen" + std::to_string(city) + "\n");
        bool succeeded = each.where != MetadataWriteResult::Where::Failed;
        EXPECT_EQ(output("exiftool -s3 -XMP-photoshop:Headline '" + each.changed.string() + "'"), succeeded ? "Neu\n" : "");
        EXPECT_EQ(result.written.count(StaticMetadata_PSHEADLINE), succeeded ? 1u : 0u);
        EXPECT_EQ(result.message.empty(), succeeded) << result.message;
        EXPECT_EQ(output("exiftool -validate -warning -a -s3 '" + each.changed.string() + "'"), "OK\n");
    }
}

TEST_F(MetadataFileWriterTest, AnEditThatWouldChangeAPropertyItWasNotAskedToIsNeverWritten)
{
    const struct {
        const char* name;
        XMPPropertyName alsoSet;
    } cases[] = {
        { "a property the file holds", { XMPNamespace::Photoshop, "photoshop", "City", "", "", "" } },
        { "a property the file lacks", { XMPNamespace::Basic, "xmp", "Label", "", "", "" } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::path photo = folder / "guarded.jpg";
        fs::remove(photo);
        fs::remove(folder / "guarded.xmp");
        fs::copy_file(plainJpeg, photo);
        run("exiftool -overwrite_original -XMP-photoshop:City=Bonn -XMP-dc:Creator=Anna '" + photo.string() + "'");
        std::string bytes = contentsOf(photo);

        XMPEditFaults::alsoSetNext(each.alsoSet, "Falsch");
        MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCXapRating, "2" } });
        XMPEditFaults::clear();
        // The file stays byte for byte; its sidecar takes the rating, said so.
        EXPECT_EQ(contentsOf(photo), bytes);
        EXPECT_EQ(result.where, MetadataWriteResult::Where::Sidecar);
        EXPECT_NE(result.message.find("properties it does not own"), std::string::npos) << result.message;
        EXPECT_EQ(output("exiftool -s3 -XMP-xmp:Rating '" + (folder / "guarded.xmp").string() + "'"), "2\n");
        EXPECT_EQ(output("exiftool -s3 -XMP-photoshop:City -XMP-xmp:Label '" + (folder / "guarded.xmp").string() + "'"), "");
    }
}

TEST_F(MetadataFileWriterTest, FilesThatCannotTakeTheWriteStayAsTheyWereAndTheSidecarTakesIt)
{
    struct Case {
        const char* name;
        std::string bytes;
        // Whether the user is told why: a file that could have taken it.
        bool told;
    };
    std::string jpeg = contentsOf(plainJpeg);
    std::string tiff;
    run("convert '" + plainJpeg.string() + "' '" + (folder / "raw.tif").string() + "'");
    tiff = contentsOf(folder / "raw.tif");
    run("ffmpeg -v quiet -f lavfi -i testsrc=size=64x48:duration=0.2 -pix_fmt yuv420p '" + (folder / "made.mp4").string() + "'");
    std::string movie = contentsOf(folder / "made.mp4");
    std::vector<Case> cases = {
        { "broken.jpg", afterSOI(jpeg, xmpSegment("<x:xmpmeta><rdf:RDF><rdf:Description></x:xmpmeta>")), true },
        { "utf16.jpg", afterSOI(jpeg, xmpSegment(std::string("<\0?\0x\0p\0", 8))), true },
        { "camera.dng", tiff, false },
        { "clip.mp4", movie, false },
        { "notes.txt", "plain words", false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        fs::path file = folder / each.name;
        writeFile(file, each.bytes);
        MetadataWriteResult result = writeFields(file, { { StaticMetadata_IPTCXapRating, "1" } });
        EXPECT_EQ(result.where, MetadataWriteResult::Where::Sidecar);
        EXPECT_EQ(!result.message.empty(), each.told) << result.message;
        EXPECT_EQ(contentsOf(file), each.bytes);
        fs::path sidecar = fs::path(file).replace_extension(".xmp");
        EXPECT_EQ(tagsOf(sidecar)["XMP-xmp:Rating"], "1");
    }
}

TEST_F(MetadataFileWriterTest, AnExistingSidecarIsKeptUpToDateAndKeepsItsOtherProperties)
{
    fs::path photo = folder / "with-sidecar.jpg";
    fs::copy_file(plainJpeg, photo);
    fs::path sidecar = folder / "with-sidecar.xmp";
    run("exiftool -o '" + sidecar.string() + "' -XMP-xmp:Label=Green -XMP-dc:Subject=Alt '" + photo.string() + "'");
    auto before = tagsOf(sidecar);

    MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCXapRating, "2" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    EXPECT_EQ(changedTags(before, tagsOf(sidecar)), std::set<std::string> { "XMP-xmp:Rating" });
    EXPECT_EQ(tagsOf(photo)["XMP-xmp:Rating"], "2");
}

// The program holds names composed; a file whose name is decomposed on disk is written through
// its composed path, and a sidecar made for it is named as the file is, byte for byte.
TEST_F(MetadataFileWriterTest, AFileNamedDecomposedOnDiskTakesTheWriteAndASidecarOfItsOwnSpelling)
{
    const std::string decomposed = "A\xCC\x8Angstro\xCC\x88m";
    const std::string composed = "\xC3\x85ngstr\xC3\xB6m";
    fs::path photo = folder / (decomposed + ".jpg");
    fs::copy_file(plainJpeg, photo);
    MetadataWriteResult result = writeFields(folder / (composed + ".jpg"), { { StaticMetadata_IPTCXapRating, "4" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    EXPECT_EQ(tagsOf(photo)["XMP-xmp:Rating"], "4");
    EXPECT_FALSE(fs::exists(folder / (composed + ".jpg")));

    fs::path raw = folder / (decomposed + ".dng");
    writeFile(raw, "not a picture the writer edits");
    result = writeFields(folder / (composed + ".dng"), { { StaticMetadata_IPTCXapRating, "2" } });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::Sidecar) << result.message;
    EXPECT_EQ(tagsOf(folder / (decomposed + ".xmp"))["XMP-xmp:Rating"], "2");
    EXPECT_FALSE(fs::exists(folder / (composed + ".xmp")));
}

TEST_F(MetadataFileWriterTest, DatesKeepTheirFractionAndZoneAndEmptyValuesRemove)
{
    fs::path photo = folder / "dates.jpg";
    fs::copy_file(plainJpeg, photo);
    run("exiftool -overwrite_original -XMP-xmp:Label=Red '" + photo.string() + "'");
    MetadataWriteResult result = writeFields(photo,
        { { StaticMetadata_PSDATECREATED, "2021-05-06T07:08:09.25+02:00" }, { StaticMetadata_DCDATE, "6.5.2021 07:08:09" } });
    ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    std::string packet;
    ASSERT_TRUE(XMPManager::extractXMP(String(photo.c_str()), packet));
    EXPECT_NE(packet.find("2021-05-06T07:08:09.25+02:00"), std::string::npos) << packet;
    EXPECT_NE(packet.find("2021-05-06T07:08:09"), std::string::npos) << packet;

    writeFields(photo, { { StaticMetadata_PSDATECREATED, "" } });
    auto tags = tagsOf(photo);
    EXPECT_FALSE(tags.count("XMP-photoshop:DateCreated"));
    EXPECT_EQ(tags["XMP-xmp:Label"], "\"Red\"");
}

TEST_F(MetadataFileWriterTest, NothingToWriteLeavesTheFileAlone)
{
    std::string bytes = contentsOf(plainJpeg);
    MBMetadata record = recordOf({ { StaticMetadata_IPTCXapRating, "3" } });
    // A field of the file's information has nowhere to go.
    MetadataWriteResult result = MetadataFileWriter::write(String(plainJpeg.c_str()), record, { 0x01000005 });
    EXPECT_EQ(result.where, MetadataWriteResult::Where::Nothing);
    EXPECT_EQ(contentsOf(plainJpeg), bytes);
}

TEST_F(MetadataFileWriterTest, KeywordsReachIPTCAsUTF8AndEveryOtherDatasetStays)
{
    for (const char* charset : { "UTF8", "Latin" }) {
        SCOPED_TRACE(charset);
        fs::path photo = folder / (std::string("iptc-") + charset + ".jpg");
        fs::copy_file(plainJpeg, photo);
        std::string coded = std::string(charset) == "UTF8" ? " -IPTC:CodedCharacterSet=UTF8" : "";
        run("exiftool -overwrite_original -charset iptc=" + std::string(charset) + coded
            + " -IPTC:Keywords=Gärten -IPTC:TimeCreated=10:11:12+02:00 -IPTC:DigitalCreationDate=2020:01:02"
              " -IPTC:DigitalCreationTime=10:11:12 -IPTC:City=Köln -XMP-dc:Subject=Gärten '"
            + photo.string() + "'");
        auto before = tagsOf(photo);

        MetadataWriteResult result = writeFields(photo,
            { { StaticMetadata_IPTCKeywords, "Gärten;Straße" }, { StaticMetadata_DCSUBJECT, "Gärten;Straße" } });
        ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        auto after = tagsOf(photo);
        EXPECT_EQ(after["IPTC:Keywords"], R"(["Gärten","Straße"])");
        EXPECT_EQ(after["XMP-dc:Subject"], R"(["Gärten","Straße"])");
        EXPECT_EQ(after["IPTC:City"], "\"Köln\"");
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || tag == "IPTC:CodedCharacterSet"
                || tag == "Photoshop:IPTCDigest") << tag;
        // A field of one side only brings its twin along.
        ASSERT_EQ(writeFields(photo, { { StaticMetadata_IPTCCity, "Zürich" } }).where, MetadataWriteResult::Where::File);
        auto twins = tagsOf(photo);
        EXPECT_EQ(twins["IPTC:City"], "\"Zürich\"");
        EXPECT_EQ(twins["XMP-photoshop:City"], "\"Zürich\"");
        // Other programs see IPTC and XMP in step.
        std::string stored = output("exiftool -s3 -Photoshop:IPTCDigest '" + photo.string() + "'");
        std::string current = output("exiftool -s3 -File:CurrentIPTCDigest '" + photo.string() + "'");
        if (!stored.empty())
            EXPECT_EQ(stored, current);
    }
}

TEST_F(MetadataFileWriterTest, APhotoshopBlockSpreadOverTwoSegmentsIsReplacedWhole)
{
    fs::path photo = folder / "split.jpg";
    fs::copy_file(plainJpeg, photo);
    run("exiftool -overwrite_original -IPTC:Keywords=old -IPTC:By-line=Anna -IPTC:ObjectName=Title '" + photo.string() + "'");
    std::string jpeg = contentsOf(photo);
    size_t at = jpeg.find(std::string("\xFF\xED"));
    ASSERT_NE(at, std::string::npos);
    size_t length = size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
    std::string header("Photoshop 3.0\0", 14);
    std::string resources = jpeg.substr(at + 4 + 14, length - 2 - 14);
    size_t half = resources.size() / 2;
    std::string split = jpeg.substr(0, at) + segment(0xED, header + resources.substr(0, half))
        + segment(0xED, header + resources.substr(half)) + jpeg.substr(at + 2 + length);
    writeFile(photo, split);

    MetadataWriteResult result = writeFields(photo, { { StaticMetadata_IPTCKeywords, "new" } });
    ASSERT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    std::string written = contentsOf(photo);
    EXPECT_EQ(written.find("\xFF\xED"), written.rfind("\xFF\xED"));
    auto tags = tagsOf(photo);
    EXPECT_EQ(tags["IPTC:Keywords"], "\"new\"");
    EXPECT_EQ(tags["IPTC:By-line"], "\"Anna\"");
    EXPECT_EQ(tags["IPTC:ObjectName"], "\"Title\"");
}

// A file that takes no IPTC-IIM holds an IPTC field's value in its XMP twin: the field is written,
// and nothing is left to write again.
TEST_F(MetadataFileWriterTest, AnIPTCFieldHeldByItsXMPTwinCountsAsWritten)
{
    fs::path png = folder / "a.png";
    run("convert '" + plainJpeg.string() + "' '" + png.string() + "'");
    fs::path movie = folder / "clip.mp4";
    run("ffmpeg -v quiet -f lavfi -i testsrc=size=64x48:duration=0.2 -pix_fmt yuv420p '" + movie.string() + "'");
    for (const fs::path& file : { png, movie }) {
        SCOPED_TRACE(file.filename().string());
        MetadataWriteResult result = writeFields(file,
            { { StaticMetadata_IPTCHeadline, "Harbour at dawn" }, { StaticMetadata_IPTCCity, "Köln" } });
        EXPECT_TRUE(result.succeeded()) << result.message;
        EXPECT_EQ(result.written, (std::set<int> { StaticMetadata_IPTCCity, StaticMetadata_IPTCHeadline }));
        fs::path holder = file == movie ? fs::path(file).replace_extension(".xmp") : file;
        auto tags = tagsOf(holder);
        EXPECT_EQ(tags["XMP-photoshop:Headline"], "\"Harbour at dawn\"");
        EXPECT_EQ(tags["XMP-photoshop:City"], "\"Köln\"");
    }
}

TEST_F(MetadataFileWriterTest, AConvertedFileTakesTheRecordWithoutCountingTheSourcesOwnStructureAsUnwritten)
{
    // What a TIFF's tags told of its pixels and a camera's EXIF have no place in XMP or IPTC-IIM.
    constexpr int tiffWhitePoint = 0x0600013E;
    MBMetadata record = recordOf({ { StaticMetadata_IPTCCity, "Paris" }, { StaticMetadata_EXIFOrientation, "1" },
        { tiffWhitePoint, "0.3127 0.329" } });
    MetadataWriteResult result = MetadataFileWriter::writeAll(String(plainJpeg.c_str()), record);
    EXPECT_TRUE(result.succeeded()) << result.message;
    EXPECT_EQ(result.message, "");
    auto tags = tagsOf(plainJpeg);
    EXPECT_EQ(tags["XMP-photoshop:City"], "\"Paris\"");
    EXPECT_EQ(tags["IPTC:City"], "\"Paris\"");
}

namespace {

MetadataWriteResult writeRatingEdit(const fs::path& path, const RatingEdit& edit)
{
    MBMetadata record;
    record.fields[RatingEdit::editField] = MBMetadata::stringToKey(edit.text());
    return MetadataFileWriter::write(String(path.c_str()), record, { StaticMetadata_IPTCXapRating });
}

} // namespace

TEST_F(MetadataFileWriterTest, ARatingGivenReplacesTheExifRatingsAndItsUndoGivesThemBack)
{
    struct Case {
        const char* name;
        // How the picture is made from the plain JPEG, before exiftool gives it its ratings.
        std::string making;
        std::string tagging;
    };
    const std::vector<Case> cases {
        { "with-xmp.jpg", "", "-XMP-xmp:Rating=2 -XMP-dc:Title=Kept" },
        { "exif-only.jpg", "", "" },
        { "little.tif", "convert", "-XMP-dc:Title=Kept" },
        // The write adds the packet, so the first directory is written anew after the file's end.
        { "big-without-xmp.tif", "convert -endian MSB", "" },
        // exiftool keeps a PNG's EXIF in its eXIf chunk.
        { "exif.png", "convert -strip", "-XMP-dc:Title=Kept" },
        { "exif-only.png", "convert -strip", "" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        fs::path image = folder / each.name;
        if (each.making.empty())
            fs::copy_file(plainJpeg, image);
        else
            run(each.making + " '" + plainJpeg.string() + "' '" + image.string() + "'");
        run("exiftool -overwrite_original -IFD0:Rating=2 -IFD0:RatingPercent=25 -EXIF:Artist=Anna " + each.tagging + " '"
            + image.string() + "'");
        std::string pixels = output("identify -format '%#' '" + image.string() + "' 2>/dev/null");
        std::string warnings = warningsOf(image);
        auto before = tagsOf(image);
        ASSERT_EQ(before["IFD0:Rating"], "2");
        ASSERT_EQ(before["IFD0:RatingPercent"], "25");

        String mark = ValuesBeforeEdit::made()->mark();
        MetadataWriteResult rated = writeRatingEdit(image, RatingEdit { String("4"), mark });
        ASSERT_EQ(rated.where, MetadataWriteResult::Where::File) << rated.message;
        auto after = tagsOf(image);
        EXPECT_EQ(after["IFD0:Rating"], "4");
        EXPECT_EQ(after["IFD0:RatingPercent"], "75");
        EXPECT_EQ(after["XMP-xmp:Rating"], "4");
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "IFD0:Rating" || tag == "IFD0:RatingPercent" || tag == "XMP-xmp:Rating" || tag == "File:FileSize"
                || tag.rfind("XMP-x:", 0) == 0) << tag;

        MetadataWriteResult undone = writeRatingEdit(image, RatingEdit { std::nullopt, String(), mark });
        ASSERT_EQ(undone.where, MetadataWriteResult::Where::File) << undone.message;
        auto back = tagsOf(image);
        EXPECT_EQ(back["IFD0:Rating"], "2");
        EXPECT_EQ(back["IFD0:RatingPercent"], "25");
        EXPECT_EQ(back.count("XMP-xmp:Rating"), before.count("XMP-xmp:Rating"));
        EXPECT_EQ(back["XMP-xmp:Rating"], before["XMP-xmp:Rating"]);
        EXPECT_EQ(output("identify -format '%#' '" + image.string() + "' 2>/dev/null"), pixels);
        EXPECT_EQ(warningsOf(image), warnings);
    }
}

TEST_F(MetadataFileWriterTest, ARatingOfAFileWithoutExifRatingsAddsNone)
{
    fs::path image = folder / "no-exif-rating.jpg";
    fs::copy_file(plainJpeg, image);
    run("exiftool -overwrite_original -EXIF:Artist=Anna '" + image.string() + "'");
    auto before = tagsOf(image);
    ASSERT_EQ(writeRatingEdit(image, RatingEdit { String("3"), ValuesBeforeEdit::made()->mark() }).where,
        MetadataWriteResult::Where::File);
    auto after = tagsOf(image);
    EXPECT_EQ(after.count("IFD0:Rating"), 0u);
    EXPECT_EQ(after["XMP-xmp:Rating"], "3");
    EXPECT_EQ(after["IFD0:Artist"], before["IFD0:Artist"]);
}

TEST_F(MetadataFileWriterTest, ARatingWrittenAgainAsTheFileHoldsItLeavesTheExifRatingsAndANewOneReplacesThem)
{
    fs::path image = folder / "rated-apart.jpg";
    fs::copy_file(plainJpeg, image);
    run("exiftool -overwrite_original -IFD0:Rating=2 -IFD0:RatingPercent=25 -XMP-xmp:Rating=3 '" + image.string() + "'");
    auto writePlainly = [&](const char* stars) {
        MBMetadata record;
        record.fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String(stars));
        return MetadataFileWriter::write(String(image.c_str()), record, { StaticMetadata_IPTCXapRating });
    };

    ASSERT_EQ(writePlainly("3").where, MetadataWriteResult::Where::File);
    auto kept = tagsOf(image);
    EXPECT_EQ(kept["IFD0:Rating"], "2");
    EXPECT_EQ(kept["IFD0:RatingPercent"], "25");

    ASSERT_EQ(writePlainly("5").where, MetadataWriteResult::Where::File);
    auto given = tagsOf(image);
    EXPECT_EQ(given["IFD0:Rating"], "5");
    EXPECT_EQ(given["IFD0:RatingPercent"], "99");
    EXPECT_EQ(given["XMP-xmp:Rating"], "5");
}
