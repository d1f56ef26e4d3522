// Keyword edits of JPEG files holding their keywords in the IPTC block, in the XMP packet, in
// both or in neither: read as the program reads them, edited word by word and written, each
// block gains and loses exactly the words edited, and an edit taken back gives the file back.

#include "metadata/KeywordKeys.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "metadata/XMPManager.h"
#include "ExifToolTags.h"
#include "platform/TemporaryFolder.h"
#include "support/TestPrerequisite.h"

#include <filesystem>
#include <fstream>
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
// block's framing and digests (and exiftool's warning of a stale digest, which the edit renews).
bool bookkeeping(const std::string& tag)
{
    return tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
        || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion" || tag == "ExifTool:Warning";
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
    // lr:hierarchicalSubject, levels joined by "|".
    std::vector<std::string> hierarchy {};
};

const Blocks files[] = {
    { "neither", {}, {}, {} },
    { "iptc-only", { "-IPTC:Keywords=base", "-IPTC:Keywords=sea" }, { "base", "sea" }, {} },
    { "xmp-only", { "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea" }, {}, { "base", "sea" } },
    { "both", { "-IPTC:Keywords=base", "-IPTC:Keywords=own", "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea" },
        { "base", "own" }, { "base", "sea" } },
    // Another program changed the IPTC block after the digest of the packet's import was taken:
    // the XMP toolkit then hands out the block's keywords as the packet's.
    { "stale-digest",
        { "-IPTC:Keywords=base", "-IPTC:Keywords=own", "-XMP-dc:Subject=Close-up", "-XMP-dc:Subject=Colors",
            "-XMP-dc:Subject=base", "-XMP-dc:Subject=own", "-Photoshop:IPTCDigest=0123456789abcdef0123456789abcdef" },
        { "base", "own" }, { "Close-up", "Colors", "base", "own" } },
    // A word of the IPTC block alone, of the packet alone and of both, each the last level of
    // entries and the first of one.
    { "hierarchy-of-each-block",
        { "-IPTC:Keywords=base", "-IPTC:Keywords=own", "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea",
            "-XMP-lr:HierarchicalSubject=A|B|own", "-XMP-lr:HierarchicalSubject=own|X", "-XMP-lr:HierarchicalSubject=own",
            "-XMP-lr:HierarchicalSubject=A|B|sea", "-XMP-lr:HierarchicalSubject=sea|X", "-XMP-lr:HierarchicalSubject=A|B|base",
            "-XMP-lr:HierarchicalSubject=base|X" },
        { "base", "own" }, { "base", "sea" },
        { "A|B|own", "own|X", "own", "A|B|sea", "sea|X", "A|B|base", "base|X" } },
    // The packet holds a hierarchy but no dc:subject: the words are the IPTC block's.
    { "iptc-words-hierarchy",
        { "-IPTC:Keywords=base", "-IPTC:Keywords=own", "-XMP-lr:HierarchicalSubject=A|B|own",
            "-XMP-lr:HierarchicalSubject=own|X", "-XMP-lr:HierarchicalSubject=Things|base" },
        { "base", "own" }, {}, { "A|B|own", "own|X", "Things|base" } },
    { "hierarchy",
        { "-IPTC:Keywords=base", "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea", "-XMP-lr:HierarchicalSubject=Places|sea",
            "-XMP-lr:HierarchicalSubject=Things|base", "-XMP-lr:HierarchicalSubject=base|Boats",
            "-XMP-lr:HierarchicalSubject=base" },
        { "base" }, { "base", "sea" }, { "Places|sea", "Things|base", "base|Boats", "base" } },
};

// The hierarchy without the entries whose last level is the word.
std::vector<std::string> withoutEntriesEndingIn(const std::vector<std::string>& entries, const std::string& word)
{
    std::vector<std::string> kept;
    for (const std::string& entry : entries)
        if (entry != word && !entry.ends_with("|" + word))
            kept.push_back(entry);
    return kept;
}

class KeywordBlocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    void SetUp() override
    {
        REQUIRE_PREREQUISITE(haveProgram("exiftool") && haveProgram("convert"), "exiftool or ImageMagick's convert");
        folder = fs::temp_directory_path() / ("keyword-blocks-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path photo(const Blocks& blocks, const std::string& step, const std::string& extension = "jpg")
    {
        fs::path path = folder / (std::string(blocks.name) + "-" + step + "." + extension);
        run("convert -size 40x30 'xc:rgb(20,90,160)' '" + path.string() + "'");
        if (!blocks.tagging.empty())
            writeTags(path, blocks.tagging);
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

// JPEG and TIFF files each keep an IPTC block beside their packet.
TEST_F(KeywordBlocksTest, ARemovedWordLeavesEveryBlockThatHeldItAndNothingElse)
{
    for (const std::string extension : { "jpg", "tif" })
    for (const Blocks& blocks : files) {
        for (const std::string word : { "base", "own", "sea", "Colors" }) {
            SCOPED_TRACE(std::string(blocks.name) + "." + extension + " without " + word);
            fs::path path = photo(blocks, "remove-" + word, extension);
            auto before = tagsOf(path);
            ASSERT_EQ(editKeywords(path, {}, { word }), unionOf(blocks.iptc, blocks.xmp).contains(word));
            auto after = tagsOf(path);
            Words iptc = blocks.iptc, xmp = blocks.xmp;
            iptc.erase(word);
            xmp.erase(word);
            EXPECT_EQ(wordsOf(after, "IPTC:Keywords"), iptc);
            EXPECT_EQ(wordsOf(after, "XMP-dc:Subject"), xmp);
            EXPECT_EQ(listOf(after, "XMP-lr:HierarchicalSubject"), withoutEntriesEndingIn(blocks.hierarchy, word))
                << "other programs read the word back from its hierarchy";
            for (const std::string& tag : changedTags(before, after))
                EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || tag == "XMP-lr:HierarchicalSubject"
                    || bookkeeping(tag))
                    << tag;
        }
    }
}

TEST_F(KeywordBlocksTest, AWordLeftInOneBlockKeepsItsHierarchy)
{
    const Blocks& blocks = *std::find_if(std::begin(files), std::end(files),
        [](const Blocks& each) { return std::string(each.name) == "hierarchy"; });
    fs::path path = photo(blocks, "subject-only");
    MBMetadata record = recordOf(path);
    // As the metadata pane saves a word taken out of the Subject field alone.
    record.setEdited(StaticMetadata_DCSUBJECT, MBMetadata::stringToKey(String("sea")));
    ASSERT_EQ(MetadataFileWriter::write(String(path.c_str()), record, record.unwrittenFields).where,
        MetadataWriteResult::Where::File);
    auto after = tagsOf(path);
    EXPECT_EQ(wordsOf(after, "XMP-dc:Subject"), Words { "sea" });
    EXPECT_EQ(wordsOf(after, "IPTC:Keywords"), Words { "base" });
    EXPECT_EQ(listOf(after, "XMP-lr:HierarchicalSubject"), blocks.hierarchy);
}

// A camera raw file or a movie keeps its keywords in its sidecar: a word taken away, from the
// keywords or from the Keywords field, leaves the sidecar's hierarchy as it leaves a packet's,
// and the file itself stays as it was.
TEST_F(KeywordBlocksTest, ASidecarsHierarchyLosesTheRemovedWordToo)
{
    const std::string bytes = "media bytes the writer never touches";
    for (const char* name : { "shot.dng", "clip.mov" })
    for (int field : { StaticMetadata_DCSUBJECT, StaticMetadata_IPTCKeywords }) {
        SCOPED_TRACE(std::string(name) + (field == StaticMetadata_DCSUBJECT ? " keywords" : " Keywords field"));
        fs::path media = folder / name;
        std::ofstream(media, std::ios::binary) << bytes;
        fs::path sidecar = fs::path(media).replace_extension("xmp");
        fs::remove(sidecar);
        run("exiftool -q -o '" + sidecar.string() + "' -XMP-dc:Subject=base -XMP-dc:Subject=sea"
            " '-XMP-lr:HierarchicalSubject=A|B|sea' '-XMP-lr:HierarchicalSubject=sea|X'"
            " '-XMP-lr:HierarchicalSubject=Things|base'");
        auto before = tagsOf(sidecar);
        MBMetadata record;
        record.setEdited(field, MBMetadata::stringToKey(String("base")));
        ASSERT_EQ(MetadataFileWriter::write(String(media.c_str()), record, record.unwrittenFields).where,
            MetadataWriteResult::Where::Sidecar);
        auto after = tagsOf(sidecar);
        EXPECT_EQ(wordsOf(after, "XMP-dc:Subject"), Words { "base" });
        EXPECT_EQ(listOf(after, "XMP-lr:HierarchicalSubject"), (std::vector<std::string> { "sea|X", "Things|base" }));
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(tag == "XMP-dc:Subject" || tag == "XMP-lr:HierarchicalSubject" || bookkeeping(tag)) << tag;
        std::ifstream in(media, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    }
}

// A file whose record is not read yet is written from an edit of its words alone: the writer
// takes the edit on what each block holds, and the file ends as the read record's edit leaves it.
TEST_F(KeywordBlocksTest, AnEditOfTheWordsAloneChangesEachBlockAsTheReadRecordsEditDoes)
{
    struct Edit {
        const char* name;
        Words added;
        Words removed;
    };
    const Edit edits[] = {
        { "add", { "World", "Europe" }, {} },
        { "remove", {}, { "base", "sea", "Colors" } },
        { "both", { "World" }, { "own" } },
    };
    for (const std::string extension : { "jpg", "tif" })
    for (const Blocks& blocks : files)
    for (const Edit& edit : edits) {
        // A TIFF file's blocks are read and edited otherwise than a JPEG's, once is enough.
        if (extension == "tif" && std::string(edit.name) != "both")
            continue;
        SCOPED_TRACE(std::string(blocks.name) + "." + extension + " " + edit.name);
        fs::path read = photo(blocks, std::string(edit.name) + "-read", extension);
        fs::path unread = photo(blocks, std::string(edit.name) + "-unread", extension);
        bool changes = editKeywords(read, edit.added, edit.removed);
        KeywordListEdit words;
        for (const std::string& word : edit.added)
            words.added.push_back(String(word.c_str()));
        for (const std::string& word : edit.removed)
            words.removed.push_back(String(word.c_str()));
        MetadataFieldEdits given;
        for (int list : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
            given[KeywordListEdit::editFieldOf(list)] = words.text();
        MBMetadata* alone = MBMetadata::editsAlone(given, MBMetadata::fileClockNow());
        alone->retain();
        MetadataWriteResult result = MetadataFileWriter::write(String(unread.c_str()), *alone, alone->unwrittenFields);
        alone->release();
        if (changes)
            EXPECT_EQ(result.where, MetadataWriteResult::Where::File) << result.message;
        auto expected = tagsOf(read);
        auto written = tagsOf(unread);
        for (const std::string& tag : changedTags(expected, written))
            EXPECT_TRUE(tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "ExifTool:Warning")
                << tag << ": " << (expected.count(tag) ? expected[tag] : "none") << " against "
                << (written.count(tag) ? written[tag] : "none");
        // What the lists became, for the store's marks: the words the file holds now.
        MBMetadata record = recordOf(unread);
        EXPECT_EQ(result.resolvedEdits.size(), 2u);
        for (const auto& [list, key] : result.resolvedEdits) {
            auto held = record.fields.find(list);
            EXPECT_EQ(std::string(MBMetadata::keyToString(key).asCString()),
                held == record.fields.end() ? "" : MBMetadata::keyToString(held->second).asCString())
                << list;
        }
    }
}

namespace {

// The file's lists given words as the writer takes them for an item not read yet: under the
// mark of a step, or as the undo of the step of `undoes`.
void writeWords(const fs::path& path, const Words& added, const Words& removed, const String& mark, const String& undoes)
{
    KeywordListEdit words;
    for (const std::string& word : added)
        words.added.push_back(String(word.c_str()));
    for (const std::string& word : removed)
        words.removed.push_back(String(word.c_str()));
    words.mark = mark;
    words.undoes = undoes;
    MetadataFieldEdits given;
    for (int list : { StaticMetadata_IPTCKeywords, StaticMetadata_DCSUBJECT })
        given[KeywordListEdit::editFieldOf(list)] = words.text();
    MBMetadata* alone = MBMetadata::editsAlone(given, MBMetadata::fileClockNow());
    alone->retain();
    MetadataWriteResult result = MetadataFileWriter::write(String(path.c_str()), *alone, alone->unwrittenFields);
    alone->release();
    EXPECT_NE(result.where, MetadataWriteResult::Where::Failed) << result.message;
}

} // namespace

// A word removed and the removal undone: each block gets the word back where it stood, only
// if it held it, and the hierarchy the entries the removal took, in a picture's packet and in
// a sidecar.
TEST_F(KeywordBlocksTest, ARemovalUndoneGivesEachBlockAndTheHierarchyBackAsTheyWere)
{
    auto removedAndUndone = [](const fs::path& path, const std::string& word) {
        RetainedHandle<ValuesBeforeEdit> step = ValuesBeforeEdit::made();
        writeWords(path, {}, { word }, step->mark(), String());
        writeWords(path, { word }, {}, String(), step->mark());
    };
    auto expectAsBefore = [](const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
        for (const std::string& tag : changedTags(before, after))
            EXPECT_TRUE(bookkeeping(tag)) << tag << ": " << (before.count(tag) ? before.at(tag) : "none") << " -> "
                                          << (after.count(tag) ? after.at(tag) : "none");
    };
    for (const std::string extension : { "jpg", "tif" })
    for (const Blocks& blocks : files)
    for (const std::string word : { "base", "own", "sea" }) {
        SCOPED_TRACE(std::string(blocks.name) + "." + extension + " without " + word);
        fs::path path = photo(blocks, "undone-" + word, extension);
        auto before = tagsOf(path);
        removedAndUndone(path, word);
        expectAsBefore(before, tagsOf(path));
    }
    for (const char* name : { "shot.dng", "clip.mov" }) {
        SCOPED_TRACE(name);
        fs::path media = folder / name;
        std::ofstream(media, std::ios::binary) << "media bytes";
        fs::path sidecar = fs::path(media).replace_extension("xmp");
        run("exiftool -q -o '" + sidecar.string() + "' -XMP-dc:Subject=sea -XMP-dc:Subject=base"
            " '-XMP-lr:HierarchicalSubject=A|B|sea' '-XMP-lr:HierarchicalSubject=sea|X'"
            " '-XMP-lr:HierarchicalSubject=Things|base'");
        auto before = tagsOf(sidecar);
        removedAndUndone(media, "sea");
        expectAsBefore(before, tagsOf(sidecar));
    }
}

// A word added to a file that had neither packet nor IPTC block (nor a sidecar, for a movie) and
// the step undone, in the same run or at the start after a kill, by the notes on the disk alone:
// the blocks the step made go with it, and the file reads as it did.
TEST_F(KeywordBlocksTest, AnAdditionUndoneTakesAwayTheBlocksItMade)
{
    REQUIRE_PREREQUISITE(haveProgram("ffmpeg"), "ffmpeg");
    struct Made {
        const char* name;
        std::string command;
        // Where the step puts the word: the file itself, or its sidecar.
        bool inSidecar;
    };
    const std::string picture = "convert -size 40x30 'xc:rgb(20,90,160)' '%s'";
    const Made made[] = {
        { "plain.tif", picture, false },
        { "plain.png", picture, false },
        { "clip.mov", "ffmpeg -v quiet -f lavfi -i color=c=blue:s=32x24:d=0.2 -y '%s'", true },
        // Photoshop resources of the file's own stay as they were beside the record that comes and goes.
        { "resources.tif", picture + " && exiftool -q -overwrite_original -Photoshop:CopyrightFlag=True '%s'", false },
        // Blocks the file had before stay.
        { "iptc-only.tif", picture + " && exiftool -q -overwrite_original -IPTC:Keywords=base '%s'", false },
        { "xmp-only.tif", picture + " && exiftool -q -overwrite_original -XMP-dc:Title=sea '%s'", false },
        { "xmp-only.png", picture + " && exiftool -q -overwrite_original -XMP-dc:Title=sea '%s'", false },
    };
    // A packet holding no property shows no tag: the blocks are looked for as exiftool finds them.
    auto holdsBlocks = [](const fs::path& path) {
        std::string quoted = "'" + path.string() + "'";
        return !output("exiftool -q -q -b -XMP " + quoted).empty() || !output("exiftool -q -q -b -IPTC " + quoted).empty();
    };
    const String journal((folder / "journal").c_str());
    fs::create_directories(journal.asCString());
    const std::string log = journal.asCString() + std::string("/") + ValuesBeforeEditLog::fileName;
    // The notes of the step as a new start reads them from the disk, under a mark that this
    // run's memory never saw.
    auto killedAndStarted = [&](const String& mark, const std::string& fresh) {
        ValuesBeforeEditLog::close();
        std::string bytes = ValuesBeforeEditLog::header();
        for (ValuesBeforeEditLog::Note note : ValuesBeforeEditLog::decode(contentsOf(log)))
            if (note.mark == mark) {
                note.mark = String(fresh.c_str());
                bytes += ValuesBeforeEditLog::encode(note);
            }
        std::ofstream(log, std::ios::binary | std::ios::trunc) << bytes;
        ValuesBeforeEditLog::open(journal, { fresh });
        return String(fresh.c_str());
    };
    for (bool afterKill : { false, true })
    for (const Made& each : made) {
        SCOPED_TRACE(std::string(each.name) + (afterKill ? " after a kill" : " in the same run"));
        fs::path path = folder / ((afterKill ? "killed-" : "") + std::string(each.name));
        fs::path sidecar = fs::path(path).replace_extension("xmp");
        std::string command = each.command;
        for (size_t at; (at = command.find("%s")) != std::string::npos;)
            command.replace(at, 2, path.string());
        run(command);
        auto before = tagsOf(path);
        // Without a packet or an IPTC block of its own.
        bool bare = std::string(each.name).find("-only") == std::string::npos;
        ASSERT_EQ(holdsBlocks(path), !bare);

        ValuesBeforeEditLog::open(journal, {});
        RetainedHandle<ValuesBeforeEdit> step = ValuesBeforeEdit::made();
        writeWords(path, { "World" }, {}, step->mark(), String());
        auto taken = tagsOf(each.inSidecar ? sidecar : path);
        EXPECT_EQ(wordsOf(taken, "XMP-dc:Subject"), Words { "World" });
        // A TIFF file takes an IPTC block unless it kept its keywords in its packet alone.
        if (path.extension() == ".tif" && (bare || before.count("IPTC:Keywords"))) {
            EXPECT_EQ(wordsOf(taken, "IPTC:Keywords"), unionOf(wordsOf(before, "IPTC:Keywords"), { "World" }));
        }

        String undoes = afterKill ? killedAndStarted(step->mark(), "kill-test." + path.filename().string()) : step->mark();
        writeWords(path, {}, { "World" }, String(), undoes);
        ValuesBeforeEditLog::close();
        auto undone = tagsOf(path);
        EXPECT_EQ(holdsBlocks(path), !bare);
        for (const std::string& tag : changedTags(before, undone))
            EXPECT_TRUE(tag.starts_with("File:")) << tag << ": " << (before.count(tag) ? before[tag] : "none") << " -> "
                                                  << (undone.count(tag) ? undone[tag] : "none");
        EXPECT_FALSE(fs::exists(sidecar)) << "the sidecar the step made is left behind";
    }
}

// A sidecar that another program emptied after the step made it is that program's: the undo
// leaves it.
TEST_F(KeywordBlocksTest, AnUndoLeavesASidecarAnotherProgramEmptied)
{
    fs::path media = folder / "clip.mov";
    std::ofstream(media, std::ios::binary) << "media bytes";
    fs::path sidecar = fs::path(media).replace_extension("xmp");
    RetainedHandle<ValuesBeforeEdit> step = ValuesBeforeEdit::made();
    writeWords(media, { "World" }, {}, step->mark(), String());
    ASSERT_TRUE(fs::exists(sidecar));
    run("exiftool -q -overwrite_original -XMP-dc:Subject= '" + sidecar.string() + "'");
    std::ifstream read(sidecar, std::ios::binary);
    const std::string emptied(std::istreambuf_iterator<char>(read), {});
    writeWords(media, {}, { "World" }, String(), step->mark());
    ASSERT_TRUE(fs::exists(sidecar));
    std::ifstream again(sidecar, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), emptied);
}
