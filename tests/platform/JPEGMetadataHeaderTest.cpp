#include "platform/TemporaryFolder.h"
#include "platform/linux/JPEGMetadataHeader.h"
#include "platform/linux/SystemImagePropertyReader.h"
#include "platform/linux/SystemImageSource.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace orvel;

namespace {

// The command's output is discarded; a tool that is not installed gives a nonzero status from the
// shell and so false.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Returns a pointer into the dictionary, valid as long as the caller keeps the properties alive. A
// missing dictionary and a missing key both give null.
const ImagePropertyValue* find(const std::optional<ImagePropertyDictionary>& dictionary, const std::string& key)
{
    if (!dictionary)
        return nullptr;
    for (const auto& [name, value] : *dictionary)
        if (name == key)
            return &value;
    return nullptr;
}

std::string textOf(const std::optional<ImagePropertyDictionary>& dictionary, const std::string& key)
{
    const ImagePropertyValue* value = find(dictionary, key);
    // A missing value or one of another kind becomes "(none)", so a comparison fails with readable
    // text instead of dereferencing null.
    return value && value->kind == ImagePropertyValue::Text ? value->text : "(none)";
}

class JPEGMetadataHeaderTest : public ::testing::Test {
protected:
    // A noisy picture in the given form, with camera, orientation, GPS and IPTC fields.
    std::string picture(const std::string& name, const std::string& options)
    {
        // EXPECT is used below because gtest's ASSERT macros can't be used in a function that
        // returns a value. The picture must exist before exiftool edits it in place; the # after
        // Orientation makes it take 6 as the raw number, and the repeated Keywords build a list of
        // two.
        std::string path = folder / name;
        EXPECT_TRUE(run("convert -size 640x480 plasma: +noise Gaussian " + options + " " + path)) << options;
        EXPECT_TRUE(run("exiftool -q -overwrite_original -Make=Maker -Model=Camera -Orientation#=6 "
                        "-DateTimeOriginal='2024:05:06 07:08:09' -GPSLatitude=48.5 -GPSLatitudeRef=N "
                        "-IPTC:Keywords=one -IPTC:Keywords=two " + path));
        return path;
    }

    TemporaryFolder folder;
};

// Progressive files were the ones whose scans a header-only load decoded; every form must give
// the same properties from its markers.
TEST_F(JPEGMetadataHeaderTest, EveryFormGivesTheFieldsItsMarkersHold)
{
    // Covers progressive and baseline scans, three chroma samplings, and one and four colour
    // components besides the usual three.
    struct Form {
        const char* name;
        const char* options;
    } forms[] = {
        { "progressive.jpg", "-interlace Plane -sampling-factor 2x2" },
        { "baseline422.jpg", "-sampling-factor 2x1" },
        { "baseline444.jpg", "-sampling-factor 1x1" },
        { "grey.jpg", "-colorspace Gray -interlace Plane" },
        { "cmyk.jpg", "-colorspace CMYK" },
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        std::string path = picture(form.name, form.options);
        ImageProperties properties = SystemImagePropertyReader::read(path);
        EXPECT_EQ(textOf(properties.tiff, "Make"), "Maker");
        EXPECT_EQ(textOf(properties.tiff, "Model"), "Camera");
        EXPECT_EQ(textOf(properties.exif, "DateTimeOriginal"), "2024:05:06 07:08:09");
        ASSERT_EQ(properties.orientation.kind, ImagePropertyValue::Integer);
        EXPECT_EQ(properties.orientation.integer, 6);
        const ImagePropertyValue* latitude = find(properties.gps, "Latitude");
        ASSERT_TRUE(latitude && latitude->kind == ImagePropertyValue::Real);
        // EXIF holds the angle as degrees, minutes and seconds: 48 + 30/60 = 48.5, which a double
        // holds exactly.
        EXPECT_DOUBLE_EQ(latitude->real, 48.5);
        const ImagePropertyValue* keywords = find(properties.iptc, "Keywords");
        ASSERT_TRUE(keywords && keywords->kind == ImagePropertyValue::Array);
        // Guards the index into elements below; the keywords must come back in the order they were
        // written.
        ASSERT_EQ(keywords->elements.size(), 2u);
        EXPECT_EQ(keywords->elements[1].text, "two");
    }
}

// The properties live before the first scan: a file cut in its scans still has them all.
TEST_F(JPEGMetadataHeaderTest, AFileCutInItsScansKeepsItsProperties)
{
    std::string path = picture("cut.jpg", "-interlace Plane");
    // Noise compresses badly, so the scans of a 640x480 picture far outweigh its metadata and half
    // the file ends inside them.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    ImageProperties properties = SystemImagePropertyReader::read(path);
    EXPECT_EQ(textOf(properties.tiff, "Make"), "Maker");
    EXPECT_EQ(properties.orientation.integer, 6);
}

TEST_F(JPEGMetadataHeaderTest, NoStandInForOtherFilesOrAHeaderCutShort)
{
    std::string png = folder / "picture.png";
    ASSERT_TRUE(run("convert -size 64x48 plasma: " + png));
    EXPECT_TRUE(JPEGMetadataHeader::read(png).empty());
    EXPECT_TRUE(JPEGMetadataHeader::read(folder / "missing.jpg").empty());

    std::string jpeg = picture("short.jpg", "");
    std::filesystem::resize_file(jpeg, 200); // inside the EXIF segment
    EXPECT_TRUE(JPEGMetadataHeader::read(jpeg).empty());
    ImageProperties properties = SystemImagePropertyReader::read(jpeg);
    // A cut EXIF segment gives no TIFF dictionary at all, not a partly filled one.
    EXPECT_FALSE(properties.tiff.has_value());
}

// Anything that decodes the stand-in gets a small valid picture, not an error.
TEST_F(JPEGMetadataHeaderTest, TheStandInIsAJPEGThatDecodes)
{
    std::vector<uint8_t> header = JPEGMetadataHeader::read(picture("whole.jpg", "-interlace Plane"));
    ASSERT_FALSE(header.empty());
    std::string standIn = folder / "standin.jpg";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before djpeg opens it.
    std::ofstream(standIn, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    // With -strict, djpeg treats warnings as errors too.
    EXPECT_TRUE(run("djpeg -strict -outfile /dev/null " + standIn));
    FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, standIn.c_str(), 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(bitmap), 8u);
    FreeImage_Unload(bitmap);
    SystemImageSource source(standIn);
    EXPECT_EQ(source.width(), 8);
}

} // namespace
