/*
 * Checks the binary form of a thesaurus byte for byte, then the loading and saving of the
 * process's default thesaurus. The first tests put files together by hand from a version, nested
 * records and an end mark, and read them into thesauruses of their own. The later ones share the
 * single default thesaurus, whose tree and unsaved state pass from one test to the next, while its
 * file lies in a new temporary folder for each. They therefore load before they rely on the tree,
 * and the test for saving before any load has to come first.
 */
#include "platform/TemporaryFolder.h"
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/FileFaults.h"
#include "core/RWLockGuards.h"
#include "media/AppIntrospect.h"
#include "platform/linux/ApplicationNames.h"

#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// Most significant byte first: 1 gives 00 00 00 01. A negative number cast by the caller wraps, so
// -3 is stored as FF FF FF FD.
std::string be32(uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

// One record: the word's byte count and bytes, the kind (when given), the child count.
std::string record(const std::string& word, int kind, int children)
{
    // The length counts bytes, not characters, so an accented letter in UTF-8 counts as two.
    std::string bytes = be32(uint32_t(word.size())) + word;
    // A negative kind leaves the field out, which is how version 0 records look.
    if (kind >= 0)
        bytes += be32(uint32_t(kind));
    return bytes + be32(uint32_t(children));
}

// The length is given because the mark includes the zero byte; built from the literal alone, the
// string would stop after three bytes.
const std::string endMark("END\0", 4);

bool readBytes(MBThesaurus& thesaurus, const std::string& bytes, std::string* error = nullptr)
{
    TextData data(bytes);
    return thesaurus.binDeserializeFromStream(data, error);
}

// Covers the three kinds, a child below a synonym and characters of one to four bytes in UTF-8.
const char* const sampleTree = "[Places]\n\tGenève\n\t{Big Apple}\n\t\tNYC\n\t東京 😀\nzebra\n";

TEST(MBThesaurusFileForm, EmptyAndOneKeywordTreesHaveTheirExactBytes)
{
    MBThesaurus thesaurus;
    // 4 bytes of version, 12 for the root record (length, kind and child count around an empty
    // word) and 4 for the end mark make 20. The keyword "A" below adds 13, which gives 33.
    EXPECT_EQ(thesaurus.fileBytes(), be32(1) + record("", 0, 0) + endMark);
    EXPECT_EQ(thesaurus.fileBytes().size(), 20u);
    tabImport("A\n", thesaurus);
    EXPECT_EQ(thesaurus.fileBytes(), be32(1) + record("", 0, 1) + record("A", 0, 0) + endMark);
    EXPECT_EQ(thesaurus.fileBytes().size(), 33u);
}

TEST(MBThesaurusFileForm, KindsOrderAndTextsSurviveARoundTripAndKeysAreComputedAnew)
{
    MBThesaurus thesaurus;
    std::string tree = tabImport(sampleTree, thesaurus);
    MBThesaurus copy;
    std::string error;
    ASSERT_TRUE(readBytes(copy, thesaurus.fileBytes(), &error)) << error;
    EXPECT_EQ(outline(copy.root()), tree);
    MBThesaurusEntry* places = childNamed(copy.root(), "Places");
    ASSERT_NE(places, nullptr);
    EXPECT_TRUE(places->isCategory());
    // The file holds no keys, so this one was computed from the word that was read.
    EXPECT_EQ(places->key(), MBThesaurus::stringToKey("Places"));
    EXPECT_TRUE(childNamed(places, "Big Apple")->isSynonym());
    // Of the three children one is a synonym, which the second set leaves out.
    EXPECT_EQ(places->nonSynonymChildKeys().size(), 2u);
}

TEST(MBThesaurusFileForm, OlderAndNewerVersionsAndRepeatedWords)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* tree;
    };
    // Version 0 records go straight from the word to the child count, so a reader that expected a
    // kind would take the count for it. A later version is read with the kind field, where 2
    // stands for a synonym. Slashes, semicolons and braces in stored words stay as they are,
    // unlike in typed text.
    const Case cases[] = {
        { "version 0 has no kinds", be32(0) + record("", -1, 1) + record("Places", -1, 1) + record("Paris", -1, 0) + endMark,
            "Places(Paris)" },
        { "a negative version reads as 0", be32(uint32_t(-3)) + record("", -1, 1) + record("[x]", -1, 0) + endMark, "[x]" },
        { "a later version reads as 1", be32(7) + record("", 0, 1) + record("x", 2, 0) + endMark, "{x}" },
        { "stored words are not prepared", be32(1) + record("", 0, 1) + record("a/b;{c}", 0, 0) + endMark, "a/b;{c}" },
        { "a taken word is numbered, in file order", be32(1) + record("", 0, 3) + record("x", 0, 0) + record("b", 0, 0) + record("x", 0, 0) + endMark,
            "x | b | x - 2" },
        { "bytes after the end mark are ignored", be32(1) + record("", 0, 0) + endMark + "more", "" },
    };
    for (const Case& test : cases) {
        MBThesaurus thesaurus;
        std::string error;
        EXPECT_TRUE(readBytes(thesaurus, test.bytes, &error)) << test.what << ": " << error;
        EXPECT_EQ(outline(thesaurus.root()), test.tree) << test.what;
    }
}

TEST(MBThesaurusFileForm, DamagedDataIsRefusedWithAReasonAndLeavesTheTreeAsItWas)
{
    std::string deep = be32(1);
    // Makes maxDepth + 2 records, each promising one child. The first is the root at depth 0, so
    // the last lies at maxDepth + 1, one too deep. The data ends right there, and the reader has
    // to complain about the depth rather than the missing rest.
    for (int depth = 0; depth <= MBThesaurusEntry::maxDepth + 1; ++depth)
        deep += record("d", 0, 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Lengths and counts have to be checked against the bytes left before they are used: 1000
    // bytes are announced where far fewer follow, and 2147483647 children where four bytes are
    // left. With a child missing, the end mark is read as the next record; which check then fails
    // is left open, as an empty reason matches whatever the message says.
    const Case cases[] = {
        { "no data", "", "before the version" },
        { "no end mark", be32(1) + record("", 0, 0), "end mark" },
        { "another end mark", be32(1) + record("", 0, 0) + "END!", "end mark" },
        { "a word longer than the data", be32(1) + record("", 0, 1) + be32(1000) + std::string(20, 'a'), "past the end" },
        { "an unknown kind", be32(1) + record("", 0, 1) + record("x", 3, 0) + endMark, "unknown kind 3" },
        { "a negative child count", be32(1) + record("", 0, -1) + endMark, "-1 children" },
        { "more children than bytes", be32(1) + record("", 0, 0x7fffffff) + endMark, "2147483647 children" },
        { "a child missing", be32(1) + record("", 0, 2) + record("x", 0, 0) + endMark, "" },
        { "nesting past the deepest tree", deep, "deeper than" },
    };
    for (const Case& test : cases) {
        MBThesaurus thesaurus;
        // The tree starts with content, so a read that cleared or changed it before failing would
        // show.
        std::string tree = tabImport("kept\n\tas it was\n", thesaurus);
        std::string error;
        EXPECT_FALSE(readBytes(thesaurus, test.bytes, &error)) << test.what;
        EXPECT_NE(error.find(test.reason), std::string::npos) << test.what << ": " << error;
        EXPECT_NE(error.find("near byte"), std::string::npos) << test.what << ": " << error;
        EXPECT_EQ(outline(thesaurus.root()), tree) << test.what;
    }
}

TEST(MBThesaurusFileForm, EveryTruncationIsRefusedAndNoMutationCrashes)
{
    MBThesaurus source;
    tabImport(sampleTree, source);
    std::string bytes = source.fileBytes();
    // Runs from no bytes at all to one byte short of the whole.
    for (size_t length = 0; length < bytes.size(); ++length) {
        MBThesaurus thesaurus;
        std::string error;
        EXPECT_FALSE(readBytes(thesaurus, bytes.substr(0, length), &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
        EXPECT_TRUE(thesaurus.root()->children().empty()) << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        // The values are the extremes of a byte and both sides of its sign bit. In the first byte
        // of a big-endian number, 0x80 turns a length or count negative and 0x7f makes it huge.
        for (unsigned char value : { 0x00, 0x01, 0x7f, 0x80, 0xff }) {
            std::string mutated = bytes;
            mutated[at] = char(value);
            MBThesaurus thesaurus;
            std::string error;
            // Either read whole or refused with a reason; never half of it.
            if (!readBytes(thesaurus, mutated, &error)) {
                EXPECT_FALSE(error.empty()) << at;
                EXPECT_TRUE(thesaurus.root()->children().empty()) << at;
            }
        }
    }
}

// The process's thesaurus and its file in a data folder of the test's own.
class MBThesaurusDefaultFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are set before a test asks for the default path, so the file is looked
        // for in the temporary folder and not in the user's own.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        // The second application name is the name of the folder inside the data folder.
        folder = home / "data/Tessaly";
        file = folder + "/Thesaurus.tyt";
    }

    // One object for the whole process: entries and the unsaved mark left by one test are still
    // there in the next.
    MBThesaurus& thesaurus() { return *MBThesaurus::defaultThesaurus(); }

    void edit(const char* word)
    {
        {
            // The lock covers the linking alone and is released before setDirty, so a saver on
            // another thread finds the tree either without the entry or with it linked.
            WriteLockHold hold(thesaurus().treeLock);
            new MBThesaurusEntry(word, thesaurus().root());
        }
        thesaurus().setDirty();
    }

    // Takes no lock. The threaded test calls it after joining its savers.
    std::string tree() { return outline(thesaurus().root()); }

    std::vector<std::string> folderNames()
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder))
            names.push_back(item.path().filename());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder home;
    std::string folder;
    std::string file;
};

// Runs first in this process: nothing has loaded the file yet.
TEST_F(MBThesaurusDefaultFileTest, NothingIsSavedBeforeTheFileWasRead)
{
    EXPECT_EQ(MBThesaurus::defaultFilePath().asCString(), file);
    // The file exists but has not been loaded. Saving the edit now would replace keywords that are
    // not in memory, so the save is refused and the edit stays marked as unsaved.
    writeText(file, "keywords nobody has seen yet");
    edit("early");
    EXPECT_FALSE(MBThesaurus::saveDefault());
    EXPECT_TRUE(thesaurus().isDirty());
    EXPECT_EQ(contentsOf(file), "keywords nobody has seen yet");
}

TEST_F(MBThesaurusDefaultFileTest, AFirstStartTakesTheBuiltInListAndWritesItOnlyAfterAChange)
{
    // A missing file counts as success and gives the built-in list.
    EXPECT_TRUE(MBThesaurus::loadDefault());
    std::string builtIn = tree();
    // A search from the end limited to position 0 tests whether the text starts with this.
    EXPECT_EQ(builtIn.rfind("World(Africa(Central Africa(Cameroon | ", 0), 0u);
    // Whatever an earlier test left unsaved goes first; then a save with nothing new since
    // touches no file.
    MBThesaurus::saveDefault();
    fs::remove(file);
    // True also means that there was nothing to save; the file removed above is not made again.
    EXPECT_TRUE(MBThesaurus::saveDefault());
    EXPECT_FALSE(fs::exists(file));

    thesaurus().setDirty();
    EXPECT_TRUE(MBThesaurus::saveDefault());
    EXPECT_FALSE(thesaurus().isDirty());
    EXPECT_EQ(contentsOf(file), thesaurus().fileBytes());
    String unused;
    EXPECT_TRUE(AppIntrospect::actionDidFinish("Thesaurus", unused));
    // Nothing but the thesaurus is left behind in the folder.
    EXPECT_EQ(folderNames(), std::vector<std::string>({ "Thesaurus.tyt" }));
}

TEST_F(MBThesaurusDefaultFileTest, ASavedTreeComesBackAtTheNextStart)
{
    ASSERT_TRUE(MBThesaurus::loadDefault());
    edit("[Mine]");
    ASSERT_TRUE(MBThesaurus::saveDefault());
    std::string saved = tree();
    {
        // The tree is emptied without marking it changed, so what comes back below was read from
        // the file.
        WriteLockHold hold(thesaurus().treeLock);
        thesaurus().root()->removeAll();
    }
    EXPECT_TRUE(MBThesaurus::loadDefault());
    EXPECT_EQ(tree(), saved);
    EXPECT_TRUE(childNamed(thesaurus().root(), "Mine")->isCategory());
}

TEST_F(MBThesaurusDefaultFileTest, ADamagedFileIsKeptAsideAndNeverWrittenOver)
{
    ASSERT_TRUE(MBThesaurus::loadDefault());
    edit("Mine");
    ASSERT_TRUE(MBThesaurus::saveDefault());
    std::string good = contentsOf(file);
    // Nine bytes are the end mark, the last record's child count and one byte of its kind, so the
    // reader runs out in the middle of a record.
    std::string damaged = good.substr(0, good.size() - 9);
    writeText(file, damaged);

    testing::internal::CaptureStderr();
    // False reports the damage, but the thesaurus is still usable: the checks below find the
    // built-in list in it and nothing from the damaged file.
    EXPECT_FALSE(MBThesaurus::loadDefault());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Thesaurus.tyt.damaged"), std::string::npos) << message;
    EXPECT_NE(message.find("near byte"), std::string::npos) << message;
    EXPECT_EQ(contentsOf(file + ".damaged"), damaged);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(childNamed(thesaurus().root(), "Mine"), nullptr);
    EXPECT_NE(childNamed(thesaurus().root(), "World"), nullptr);

    // An edit is saved as a new file; the damaged one stays; a second damaged file does not
    // replace the first.
    edit("After");
    EXPECT_TRUE(MBThesaurus::saveDefault());
    writeText(file, "junk");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MBThesaurus::loadDefault());
    // Ends the capture; the text itself is not needed here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(contentsOf(file + ".damaged"), damaged);
    EXPECT_EQ(contentsOf(file + ".damaged-2"), "junk");
}

TEST_F(MBThesaurusDefaultFileTest, ADamagedFileThatCannotBeMovedAsideStaysAsItIs)
{
    MBThesaurus::defaultFilePath();
    writeText(file + ".damaged", "older");
    // Takes the names up to .damaged-100, so that no name is left to move the file to.
    for (int i = 2; i <= 100; ++i)
        writeText(file + ".damaged-" + std::to_string(i), "older");
    writeText(file, "damaged");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(MBThesaurus::loadDefault());
    edit("Unsaved");
    // The damaged file still lies under the real name, so a save would destroy it. The edit stays
    // in memory.
    EXPECT_FALSE(MBThesaurus::saveDefault());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("will not write over it"), std::string::npos) << message;
    EXPECT_NE(message.find("not saved"), std::string::npos) << message;
    EXPECT_EQ(contentsOf(file), "damaged");
    EXPECT_NE(childNamed(thesaurus().root(), "World"), nullptr);
}

TEST_F(MBThesaurusDefaultFileTest, AFailedSaveIsReportedAndTriedAgainAtTheNextSave)
{
    ASSERT_TRUE(MBThesaurus::loadDefault());
    // A folder in the file's place makes the rename fail.
    fs::create_directory(file);
    edit("Unsaved");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(MBThesaurus::saveDefault());
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("not saved"), std::string::npos) << message;
    EXPECT_TRUE(thesaurus().isDirty());
    EXPECT_TRUE(fs::is_directory(file));
    // The folder standing in for the file is the one item left, so the failed save took its
    // temporary file away.
    EXPECT_EQ(folderNames(), std::vector<std::string>({ "Thesaurus.tyt" }));

    fs::remove(file);
    // No new edit is needed: the thesaurus stayed marked as changed, so this save tries again.
    EXPECT_TRUE(MBThesaurus::saveDefault());
    // A separate thesaurus reads the file, so the check sees what is on disk and not what is in
    // memory.
    MBThesaurus reread;
    std::string error;
    ASSERT_TRUE(reread.readFile(file.c_str(), &error)) << error;
    EXPECT_NE(childNamed(reread.root(), "Unsaved"), nullptr);
}

TEST_F(MBThesaurusDefaultFileTest, ASaveFailingAtAnyStepKeepsTheFileAndTheEdit)
{
    ASSERT_TRUE(MBThesaurus::loadDefault());
    edit("Saved");
    ASSERT_TRUE(MBThesaurus::saveDefault());
    std::string before = contentsOf(file);
    edit("Unsaved");
    for (FileStep step : { FileStep::create, FileStep::write, FileStep::sync, FileStep::rename }) {
        // ENOSPC is the error of a full disk. The name limits the failure to files of the
        // thesaurus.
        FileFaults::failNext(step, 1, ENOSPC, "Thesaurus.tyt");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(MBThesaurus::saveDefault()) << int(step);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos) << int(step);
        EXPECT_TRUE(thesaurus().isDirty()) << int(step);
        // The old bytes survive a failure while writing because the new ones go to another file,
        // which takes the old one's place in the last step, the rename.
        EXPECT_EQ(contentsOf(file), before) << int(step);
    }
    EXPECT_TRUE(MBThesaurus::saveDefault());
    MBThesaurus reread;
    std::string error;
    ASSERT_TRUE(reread.readFile(file.c_str(), &error)) << error;
    EXPECT_NE(childNamed(reread.root(), "Unsaved"), nullptr);
}

TEST_F(MBThesaurusDefaultFileTest, SavesFromSeveralThreadsLeaveNoEditUnsaved)
{
    ASSERT_TRUE(MBThesaurus::loadDefault());
    std::atomic<bool> editing { true };
    std::vector<std::thread> savers;
    for (int i = 0; i < 3; ++i) {
        savers.emplace_back([&] {
            // Saves without a pause, so that edits fall between a save's reading of the tree and
            // its clearing of the unsaved mark. Such an edit must leave the mark set.
            while (editing)
                MBThesaurus::saveDefault();
        });
    }
    for (int i = 0; i < 200; ++i)
        edit(("edit " + std::to_string(i)).c_str());
    // Has to come before the joins, since the savers run until they see it.
    editing = false;
    for (std::thread& saver : savers)
        saver.join();
    // Writes what came in after the last save of the threads. Had one of them cleared the mark for
    // an edit it did not write, this call would find nothing to do and the file would lack that
    // edit.
    MBThesaurus::saveDefault();

    MBThesaurus reread;
    std::string error;
    ASSERT_TRUE(reread.readFile(file.c_str(), &error)) << error;
    EXPECT_EQ(outline(reread.root()), tree());
}

} // namespace
