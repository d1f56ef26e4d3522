// Keyword edits of JPEG files holding their keywords in the IPTC block, in the XMP packet, in
// both or in neither: read as the program reads them, edited word by word and written, each
// block gains and loses exactly the words edited, and an edit taken back gives the file back.

#include "metadata/KeywordKeys.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/XMPManager.h"
#include "ExifToolTags.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

using Words = std::set<std::string>;

// The words of a keyword tag in their order: one word, or a list.
std::vector<std::string> listOf(const std::map<std::string, std::string>& tags, const std::string& tag)
{
    auto found = tags.find(tag);
    if (found == tags.end())
        return {};
    nlohmann::json value = nlohmann::json::parse(found->second);
    std::vector<std::string> words;
    for (const auto& word : value.is_array() ? value : nlohmann::json::array({ value }))
        words.push_back(word.is_string() ? word.get<std::string>() : word.dump());
    return words;
}

Words wordsOf(const std::map<std::string, std::string>& tags, const std::string& tag)
{
    auto words = listOf(tags, tag);
    return Words(words.begin(), words.end());
}

// What a write may change beside the keywords: the file's facts, the packet's writer, the IPTC
// block's framing and digests.
bool bookkeeping(const std::string& tag)
{
    return tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
        || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion";
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ";") + word;
    return text;
}

// The keyword texts as the program reads the file: the IPTC block's datasets (joined with ";",
// as the system image reader gives them) and the XMP reader's subject.
MBMetadata recordOf(const fs::path& path)
{
    MBMetadata record;
    auto tags = tagsOf(path);
    if (tags.count("IPTC:Keywords"))
        record.fields[StaticMetadata_IPTCKeywords]
            = MBMetadata::stringToKey(String(joined(listOf(tags, "IPTC:Keywords")).c_str()));
    std::vector<PreviewMetadata> entries;
    XMPManager::extractToPreviewMetadata(String(path.c_str()), entries);
    for (const PreviewMetadata& entry : entries)
        if (entry.type == PreviewMetadata_DublinCore && entry.name == String("dc:subject"))
            record.fields[StaticMetadata_DCSUBJECT] = MBMetadata::stringToKey(entry.value);
    record.rebuildKeywordsFromTexts();
    return record;
}

// The file's keywords changed as given and written as the keyword panel's step writes them;
// false when the edit leaves the texts as they are.
bool editKeywords(const fs::path& path, const Words& added, const Words& removed)
{
    MBMetadata record = recordOf(path);
    for (const std::string& word : added)
        record.keywords.insert(KeywordKeys::stringToKey(String(word.c_str())));
    for (const std::string& word : removed)
        record.keywords.erase(KeywordKeys::stringToKey(String(word.c_str())));
    MBMetadata* edited = record.keywordsToMetadata(0);
    if (!edited)
        return false;
    MetadataWriteResult result = MetadataFileWriter::write(String(path.c_str()), *edited, edited->unwrittenFields);
    EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
    edited->release();
    return true;
}

Words unionOf(Words words, const Words& more)
{
    words.insert(more.begin(), more.end());
    return words;
}

struct Blocks {
    const char* name;
    std::vector<std::string> tagging;
    Words iptc;
    Words xmp;
};

const Blocks files[] = {
    { "neither", {}, {}, {} },
    { "iptc-only", { "-IPTC:Keywords=base", "-IPTC:Keywords=sea" }, { "base", "sea" }, {} },
    { "xmp-only", { "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea" }, {}, { "base", "sea" } },
    { "both", { "-IPTC:Keywords=base", "-IPTC:Keywords=own", "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea" },
        { "base", "own" }, { "base", "sea" } },
};

class KeywordBlocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("keyword-blocks-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path photo(const Blocks& blocks, const std::string& step)
    {
        fs::path path = folder / (std::string(blocks.name) + "-" + step + ".jpg");
        run("convert -size 40x30 'xc:rgb(20,90,160)' '" + path.string() + "'");
        if (!blocks.tagging.empty()) {
            std::string command = "exiftool -q -overwrite_original";
            for (const std::string& option : blocks.tagging)
                command += " '" + option + "'";
            run(command + " '" + path.string() + "'");
        }
        return path;
    }

    fs::path folder;
};

} // namespace

TEST_F(KeywordBlocksTest, EachBlockIsReadAsItHoldsItsKeywords)
{
    for (const Blocks& blocks : files) {
        SCOPED_TRACE(blocks.name);
        MBMetadata record = recordOf(photo(blocks, "read"));
        EXPECT_EQ(record.fields.count(StaticMetadata_IPTCKeywords), blocks.iptc.empty() ? 0u : 1u);
        EXPECT_EQ(record.fields.count(StaticMetadata_DCSUBJECT), blocks.xmp.empty() ? 0u : 1u)
            << "no packet keywords made up from the IPTC block";
        Words words;
        for (int key : record.keywords)
            words.insert(KeywordKeys::keyToString(key).asCString());
        EXPECT_EQ(words, unionOf(blocks.iptc, blocks.xmp));
    }
}

TEST_F(KeywordBlocksTest, AddedWordsJoinEachBlockAndUndoGivesTheFileBack)
{
    const Words added { "World", "Europe" };
    for (const Blocks& blocks : files) {
        SCOPED_TRACE(blocks.name);
        fs::path path = photo(blocks, "add");
        auto before = tagsOf(path);
        ASSERT_TRUE(editKeywords(path, added, {}));
        auto after = tagsOf(path);
        EXPECT_EQ(wordsOf(after, "IPTC:Keywords"), unionOf(blocks.iptc, added));
        EXPECT_EQ(wordsOf(after, "XMP-dc:Subject"), unionOf(blocks.xmp, added));
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || bookkeeping(tag)) << tag;
        EXPECT_FALSE(editKeywords(path, added, {})) << "words held already write nothing";

        ASSERT_TRUE(editKeywords(path, {}, added));
        auto undone = tagsOf(path);
        for (const std::string& tag : changedTags(before, undone))
            EXPECT_TRUE(bookkeeping(tag)) << tag << ": " << (before.count(tag) ? before[tag] : "none") << " -> "
                                          << (undone.count(tag) ? undone[tag] : "none");
    }
}

TEST_F(KeywordBlocksTest, ARemovedWordLeavesEveryBlockThatHeldIt)
{
    for (const Blocks& blocks : files) {
        SCOPED_TRACE(blocks.name);
        fs::path path = photo(blocks, "remove");
        auto before = tagsOf(path);
        bool held = !unionOf(blocks.iptc, blocks.xmp).empty();
        ASSERT_EQ(editKeywords(path, {}, { "base" }), held);
        auto after = tagsOf(path);
        Words iptc = blocks.iptc, xmp = blocks.xmp;
        iptc.erase("base");
        xmp.erase("base");
        EXPECT_EQ(wordsOf(after, "IPTC:Keywords"), iptc);
        EXPECT_EQ(wordsOf(after, "XMP-dc:Subject"), xmp);
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || bookkeeping(tag)) << tag;
    }
}
