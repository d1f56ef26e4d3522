/*
 * Checks how image metadata tags become preview entries. A table first hands single tags to
 * tagEntry, which either fills an entry and returns true or turns the tag down. The other test
 * goes the whole way: outside programs write keywords into a small JPEG, FreeImage loads it, and
 * readEntries collects the entries from the bitmap. Expected texts are spelled as UTF-8 bytes,
 * whatever encoding the input had.
 */
#include "support/TestPrerequisite.h"
#include "media/FreeImageMetadataReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace orvel;

TEST(FreeImageMetadataReaderTest, TagsBecomeEntriesByTheCatalogueRules)
{
    struct Case {
        int type;
        unsigned id;
        const char* key;
        const char* value;
        // What tagEntry must return. Rows with false leave name and text null, which is fine
        // because the loop moves on before comparing them.
        bool listed;
        const char* name;
        const char* text;
    };
    // The only visible letter comes after 300 spaces, and the row using it expects a refusal like
    // that for a blank value. Both strings must outlive the table, which keeps just the c_str()
    // pointer.
    const std::string manySpaces(300, ' ');
    const std::string lateLetter = manySpaces + "x";
    // Literals such as "\x1A" "abc" are split because a hex escape takes in every hex digit that
    // follows, so an unsplit a, b or c would become part of the number.
    const Case cases[] = {
        { PreviewMetadata_EXIF, 0x010F, "Make", "Maker", true, "Make", "Maker" },
        { PreviewMetadata_EXIF, 0x010F, "Make", "  Maker", true, "Make", "  Maker" },
        // Excluded EXIF ids; the same id from IPTC is listed.
        { PreviewMetadata_EXIF, 0x010E, "ImageDescription", "text", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x9000, "ExifVersion", "0232", false, nullptr, nullptr },
        { PreviewMetadata_IPTC, 0x010E, "Something", "text", true, "Something", "text" },
        // Values without a readable first character.
        { PreviewMetadata_EXIF, 0x0110, "Model", "   ", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", "", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", "\x1A" "abc", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", " \xFE" "abc", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", lateLetter.c_str(), false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", "\x1B" "x", true, "Model", "\x1B" "x" },
        // Names FreeImage made up for unknown tags.
        { PreviewMetadata_EXIF, 0xC7FF, "Tag 0xC7FF", "value", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, nullptr, "value", false, nullptr, nullptr },
        { PreviewMetadata_EXIF, 0x0110, "Model", nullptr, false, nullptr, nullptr },
        // Bytes below 20 become spaces; 0x14 stays. Letters stay, from UTF-8 or else Windows-1252.
        { PreviewMetadata_EXIF, 0x0110, "Mo\tdel", "Caf\xE9\x14!", true, "Mo del", "Caf\xC3\xA9\x14!" },
        { PreviewMetadata_IPTC, 0x0278, "Caption-Abstract", "\x93" "Caf\xE9\x94 \x80", true, "Caption-Abstract",
            "\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC" },
        { PreviewMetadata_IPTC, 0x005A, "City", "K\xC3\xB6ln \xE6\x9D\xB1\xE4\xBA\xAC", true, "City", "K\xC3\xB6ln \xE6\x9D\xB1\xE4\xBA\xAC" },
    };
    for (const Case& c : cases) {
        // Some rows pass a null key or value, and a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.key ? c.key : "(no key)") + " / " + (c.value ? c.value : "(no value)"));
        // A new entry for each row, with type and id at -1, so that a field tagEntry forgot to set
        // can't pass by holding the previous row's result.
        PreviewMetadata entry { -1, -1, "", "" };
        ASSERT_EQ(FreeImageMetadataReader::tagEntry(c.type, c.id, c.key, c.value, entry), c.listed);
        if (!c.listed)
            continue;
        EXPECT_EQ(entry.type, c.type);
        EXPECT_EQ(entry.id, int(c.id));
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.value, c.text);
    }
}

// Other programs write IPTC text as UTF-8 with its declaration or as Latin-1 without one.
TEST(FreeImageMetadataReaderTest, IPTCTextOfAFileReadsRightInEitherEncoding)
{
    REQUIRE_PREREQUISITE(haveProgram("exiftool") && haveProgram("convert"), "exiftool or ImageMagick's convert");
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("iptc-encoding-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Both runs hand exiftool the same UTF-8 argument. With Latin, the two bytes C3 A4 of the
    // letter are stored as the single byte E4, and no character set is declared.
    const char* writers[] = { "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8", "-charset iptc=Latin" };
    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        std::string path = (folder / "photo.jpg").string();
        // convert makes the photo anew on each pass, so keywords of the first writer can't reach
        // the second. The && lets a failure of either program show in the exit status.
        ASSERT_EQ(std::system(("convert -size 16x16 xc:green '" + path + "' && exiftool -q -overwrite_original "
                                  + writer + " -IPTC:Keywords=G\xC3\xA4rten -IPTC:Keywords=Alt '" + path + "'")
                                     .c_str()),
            0);
        FIBITMAP* bitmap = FreeImage_Load(FIF_JPEG, path.c_str(), JPEG_DEFAULT);
        ASSERT_NE(bitmap, nullptr);
        std::vector<PreviewMetadata> entries;
        FreeImageMetadataReader::readEntries(bitmap, entries);
        // Unloaded before the entries are looked at, so they have to hold their own text. It also
        // comes before the assertions, which could leave the test early.
        FreeImage_Unload(bitmap);
        auto keywords = std::find_if(entries.begin(), entries.end(),
            [](const PreviewMetadata& entry) { return entry.type == PreviewMetadata_IPTC && entry.id == 0x0219; });
        ASSERT_NE(keywords, entries.end());
        // Two separate keywords come back as one entry, joined by a semicolon in the order they
        // were written.
        EXPECT_EQ(keywords->value, "G\xC3\xA4rten;Alt");
    }
    std::filesystem::remove_all(folder);
}
