// A command over many files is kept on disk whole until every file holds it: read back as it
// was written or not at all, and gone only once each file got the command's own values; an
// undo's notes of what the files held come back with it and go with it.

#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "platform/TemporaryFolder.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

using namespace orvel;

namespace {

constexpr int rating = StaticMetadata_IPTCXapRating;

EditsJournal::Command commandOf(std::vector<std::pair<int, std::optional<String>>> edits)
{
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    for (auto& [urlID, value] : edits)
        command.edits.push_back({ urlID, String(("/pictures/été " + std::to_string(urlID) + ".jpg").c_str()), { { rating, value } } });
    return command;
}

size_t commandFilesIn(const std::string& folder)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().extension() == ".edits" ? 1 : 0;
    return count;
}

MetadataFields ratingWritten(const char* value) { return { { rating, MBMetadata::stringToKey(String(value)) } }; }

} // namespace

TEST(EditsJournalTest, ACommandReadsBackAsWrittenAndACutOrLengthenedOneAsNothing)
{
    EditsJournal::Command command = commandOf({ { 1, String("5") }, { 2, std::nullopt } });
    command.edits[1].values[StaticMetadata_IPTCKeywords] = String("Fluß, Äpfel");
    std::string bytes = EditsJournal::encode(command);
    std::optional<EditsJournal::Command> read = EditsJournal::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->madeAt, command.madeAt);
    ASSERT_EQ(read->edits.size(), 2u);
    for (size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(read->edits[index].path, command.edits[index].path);
        EXPECT_EQ(read->edits[index].values, command.edits[index].values);
    }
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(EditsJournal::decode(std::string_view(bytes).substr(0, length))) << "cut to " << length;
    EXPECT_FALSE(EditsJournal::decode(bytes + "x"));
    // A count beyond what the bytes can hold.
    std::string counted = bytes;
    counted[16] = char(0xFF);
    counted[17] = char(0xFF);
    EXPECT_FALSE(EditsJournal::decode(counted));
}

TEST(EditsJournalTest, ACommandGoesOnlyOnceEveryFileHoldsItsOwnValues)
{
    TemporaryFolder folder;
    EditsJournal::open(String(folder.path().c_str()));
    EditsJournal::Command first = commandOf({ { 1, String("3") }, { 2, String("3") } });
    EditsJournal::Command second = commandOf({ { 1, String("2") } });
    ASSERT_TRUE(EditsJournal::record(first));
    ASSERT_TRUE(EditsJournal::record(second));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);

    // The next run finds both, in the order they were made.
    EditsJournal::open(String(folder.path().c_str()));
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].edits.size(), 2u);
    EXPECT_EQ(left[1].edits.size(), 1u);
    EXPECT_TRUE(EditsJournal::takeLeft().empty());
    for (const EditsJournal::Command& command : left)
        EditsJournal::forget(command);
    EXPECT_EQ(commandFilesIn(folder.path()), 0u);

    ASSERT_TRUE(EditsJournal::record(first));
    ASSERT_TRUE(EditsJournal::record(second));
    // The first command's value in file 1 is not the second's.
    EditsJournal::written(1, ratingWritten("3"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);
    // The second command is in its only file, and the first's value for file 1 is done with it;
    // the first, given back whole by a replay, still waits for file 2, and the second stays
    // behind it so that file 1 would end with its value.
    EditsJournal::written(1, ratingWritten("2"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);
    // A value other than the command's leaves it waiting; a file changed by another program
    // since takes its edits out.
    EditsJournal::written(2, ratingWritten("4"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);
    EditsJournal::overtaken(2);
    EXPECT_EQ(commandFilesIn(folder.path()), 0u);
}

// Keys pressed one after another: once a file holds the last value, the older commands' values
// for it are done too, and no replay after a kill brings one of them back.
TEST(EditsJournalTest, AFileHoldingALaterCommandsValueEndsTheOlderCommandsItReplaced)
{
    TemporaryFolder folder;
    EditsJournal::open(String(folder.path().c_str()));
    EditsJournal::Command three = commandOf({ { 1, String("3") } });
    EditsJournal::Command two = commandOf({ { 1, String("2") }, { 2, String("2") } });
    EditsJournal::Command four = commandOf({ { 1, String("4") } });
    for (EditsJournal::Command* command : { &three, &two, &four })
        ASSERT_TRUE(EditsJournal::record(*command));

    // The middle value written: the first command goes with it, the last waits for its own.
    EditsJournal::written(1, ratingWritten("2"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);
    // The last one is done, but the middle one, which a replay gives back whole, still waits for
    // file 2: the last one stays behind it, so that file 1 ends with the last value.
    EditsJournal::written(1, ratingWritten("4"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);

    EditsJournal::open(String(folder.path().c_str()));
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 2u);
    // Given back in order, file 1 ends with the last value.
    std::map<std::string, std::string> replayed;
    for (const EditsJournal::Command& command : left)
        for (const EditsJournal::Edit& edit : command.edits)
            replayed[edit.path.asCString()] = edit.values.at(rating)->asCString();
    EXPECT_EQ(replayed["/pictures/été 1.jpg"], "4");
    EXPECT_EQ(replayed["/pictures/été 2.jpg"], "2");

    // Recorded again as a replay does, with this run's ids: once file 2 holds its value, both go.
    for (EditsJournal::Command& command : left) {
        EditsJournal::forget(command);
        for (EditsJournal::Edit& edit : command.edits)
            edit.urlID = edit.path.endsWith(String("1.jpg")) ? 1 : 2;
        ASSERT_TRUE(EditsJournal::record(command));
    }
    EditsJournal::written(1, ratingWritten("4"));
    EXPECT_EQ(commandFilesIn(folder.path()), 2u);
    EditsJournal::written(2, ratingWritten("2"));
    EXPECT_EQ(commandFilesIn(folder.path()), 0u);
}

// An edit of a file's keyword words is done once the file holds it: written as an edit (the
// file's own words taken on), or as the words its record came to hold by it.
TEST(EditsJournalTest, AnEditOfKeywordWordsIsDoneOnceTheFileHoldsIt)
{
    const int list = StaticMetadata_IPTCKeywords;
    const int words = KeywordListEdit::editFieldOf(list);
    const String edit = KeywordListEdit { { String("sea") }, {} }.text();
    enum class Written { AsTheEdit, AsTheRecordsWords, AsOtherWords };
    struct Case {
        const char* name;
        Written written;
        bool done;
    };
    const Case cases[] = {
        { "edit", Written::AsTheEdit, true },
        { "record", Written::AsTheRecordsWords, true },
        { "other", Written::AsOtherWords, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        EditsJournal::open(String(folder.path().c_str()));
        EditsJournal::Command command;
        command.madeAt = MBMetadata::fileClockNow();
        command.edits.push_back({ 7, String("/pictures/k.jpg"), { { words, edit } } });
        ASSERT_TRUE(EditsJournal::record(command));
        MBMetadata record;
        record.fields[list] = MBMetadata::stringToKey(String("base;sea"));
        EditsJournal::editsResolved(7, command.edits[0].values, record);
        if (c.written == Written::AsTheEdit)
            EditsJournal::written(7, { { list, MBMetadata::stringToKey(String("sea")) }, { words, MBMetadata::stringToKey(edit) } });
        else
            EditsJournal::written(7, { { list, MBMetadata::stringToKey(String(c.written == Written::AsTheRecordsWords ? "base;sea" : "base")) } });
        EXPECT_EQ(commandFilesIn(folder.path()), c.done ? 0u : 1u);
    }
}

// An undo of marked edits left in the journal comes back with the notes of what the files held
// before those edits, which lie beside the commands and are none of them; once every file took
// the undo, its notes leave the folder.
TEST(EditsJournalTest, AnUndoLeftComesBackWithItsNotesWhichGoOnceEveryFileHoldsIt)
{
    TemporaryFolder folder;
    const String commands(folder.path().c_str());
    const std::string notes = folder / ValuesBeforeEditLog::fileName;
    EditsJournal::open(commands);
    EditsJournal::Command undo;
    undo.madeAt = MBMetadata::fileClockNow();
    const int list = KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords);
    for (int urlID = 1; urlID <= 3000; ++urlID) {
        String mark(("journal-test." + std::to_string(urlID)).c_str());
        for (ValuesBeforeEdit::Holder holder : { ValuesBeforeEdit::Holder::Record, ValuesBeforeEdit::Holder::File })
            ValuesBeforeEditLog::keep({ mark, holder, StaticMetadata_IPTCKeywords, { String("sea") } });
        KeywordListEdit edit { {}, { String("sea") }, String(), mark };
        undo.edits.push_back({ urlID, String(("/pictures/" + std::to_string(urlID) + ".jpg").c_str()), { { list, edit.text() } } });
    }
    ASSERT_TRUE(EditsJournal::record(undo));

    EditsJournal::open(commands);
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 1u) << "the notes were taken for a command";
    EXPECT_EQ(ValuesBeforeEdit::ofMark(String("journal-test.7"))->held(ValuesBeforeEdit::Holder::File, StaticMetadata_IPTCKeywords),
        std::vector<String> { String("sea") });
    EditsJournal::Command again = left[0];
    ASSERT_TRUE(EditsJournal::record(again));
    EditsJournal::forget(left[0]);
    EXPECT_TRUE(std::filesystem::exists(notes));
    for (const EditsJournal::Edit& edit : again.edits)
        EditsJournal::written(edit.urlID, { { list, MBMetadata::stringToKey(*edit.values.at(list)) } });
    EXPECT_EQ(commandFilesIn(folder.path()), 0u);
    EXPECT_FALSE(std::filesystem::exists(notes)) << "the notes outlived their undo";
    ValuesBeforeEditLog::close();
}

namespace {

// The bytes of a command whose texts hold `@`, each run of them put in place of by `bytes`, of
// the same length: the length before each text still holds.
std::string encodedWith(const String& path, const String& value, const std::string& bytes)
{
    EditsJournal::Command command;
    command.madeAt = 1798684261;
    command.edits.push_back({ 0, path, { { KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords), value } } });
    std::string encoded = EditsJournal::encode(command);
    size_t at = encoded.find('@');
    return encoded.replace(at, bytes.size(), bytes);
}

} // namespace

// A text is read as the bytes written: one that does not read back as them is damage, and the
// command reads as none rather than as another path or another edit.
TEST(EditsJournalTest, ACommandWhoseTextIsNoUTF8ReadsAsNothing)
{
    struct Case {
        const char* what;
        const char* path;
        const char* value;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        // What fuzzing found: a keyword edit's mark with a byte changed into a lead byte.
        { "a lead byte alone in a keyword edit's mark", "/photos/a/b.jpg", "+sea\n=17986842619234204@9.18316.1\n", "\xCF", false },
        { "a stray continuation byte in the path", "/photos/@.jpg", "+sea\n", "\x80", false },
        { "a zero byte in the path", "/photos/@.jpg", "+sea\n", std::string(1, '\0'), false },
        { "a zero byte in the edit", "/photos/a.jpg", "+se@\n", std::string(1, '\0'), false },
        { "an overlong slash in the path", "/photos/@@a.jpg", "+sea\n", "\xC0\xAF", false },
        { "a code point beyond the last", "/photos/a.jpg", "+@@@@\n", "\xF4\x90\x80\x80", false },
        { "a letter of two bytes", "/photos/@@.jpg", "+sea\n", "\xC3\xA9", true },
        { "a letter of four bytes", "/photos/a.jpg", "+@@@@\n", "\xF0\x9F\x8C\x8A", true },
    };
    for (const Case& each : cases) {
        std::string bytes = encodedWith(String(each.path), String(each.value), each.bytes);
        std::optional<EditsJournal::Command> read = EditsJournal::decode(bytes);
        EXPECT_EQ(bool(read), each.reads) << each.what;
        if (read && each.reads) {
            EXPECT_EQ(EditsJournal::encode(*read), bytes) << each.what;
        }
    }
}

namespace {

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string commandFileNamed(int order) { return "00000000000000" + std::to_string(10 + order) + "-00000000.edits"; }

} // namespace

// At a start the journal's folder may hold what no run of the program wrote there: each entry
// that is no command of ours is passed over and left as it is, costing no other command, and
// none makes the start wait or take memory for more than the largest command.
TEST(EditsJournalTest, TheStartReadsEveryCommandOfTheFolderAndPassesOverEveryOtherEntry)
{
    namespace fs = std::filesystem;
    const std::string command = EditsJournal::encode(commandOf({ { 1, String("4") } }));
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool readsAsACommand;
    };
    const Case cases[] = {
        { "a cut command", [&](const std::string& path) { writeFile(path, command.substr(0, command.size() - 1)); }, false },
        { "an empty file", [](const std::string& path) { writeFile(path, std::string()); }, false },
        { "a folder", [](const std::string& path) { fs::create_directory(path); }, false },
        // As a file removed between the listing and the read.
        { "a link to a file that is gone", [](const std::string& path) { fs::create_symlink(path + ".gone", path); }, false },
        // A pipe would hold the start until someone wrote to it.
        { "a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false },
        { "a link to a device without end", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, false },
        { "a file larger than the largest command",
            [&](const std::string& path) {
                writeFile(path, command);
                // Sparse: it takes no disk, and must take no memory.
                fs::resize_file(path, (1ULL << 30) + 1);
            },
            false },
        { "a link to a command elsewhere",
            [&](const std::string& path) {
                writeFile(path + ".elsewhere", command);
                fs::create_symlink(path + ".elsewhere", path);
            },
            true },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TemporaryFolder folder;
        writeFile(folder / commandFileNamed(0), EditsJournal::encode(commandOf({ { 1, String("1") } })));
        const std::string odd = folder / commandFileNamed(1);
        each.make(odd);
        writeFile(folder / commandFileNamed(2), EditsJournal::encode(commandOf({ { 2, String("2") }, { 3, String("2") } })));

        const int64_t peakBefore = peakResidentBytes();
        EditsJournal::open(String(folder.path().c_str()));
        std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
        EXPECT_LT(peakResidentBytes() - peakBefore, int64_t(64) << 20);
        ASSERT_EQ(left.size(), each.readsAsACommand ? 3u : 2u);
        EXPECT_EQ(left.front().edits.size(), 1u);
        EXPECT_EQ(left.back().edits.size(), 2u);
        EXPECT_TRUE(fs::is_symlink(odd) || fs::exists(odd)) << "an entry that is no command went";
    }
    ValuesBeforeEditLog::close();
}

// Many commands, some of them damaged: every whole one comes back, in the order made.
TEST(EditsJournalTest, AFolderOfManyCommandsGivesBackEachWholeOneInOrder)
{
    TemporaryFolder folder;
    std::vector<std::string> expected;
    for (int order = 0; order < 600; ++order) {
        std::string value = std::to_string(order % 5 + 1);
        std::string bytes = EditsJournal::encode(commandOf({ { order, String(value.c_str()) } }));
        bool damaged = order % 7 == 3;
        if (damaged)
            bytes.pop_back();
        else
            expected.push_back(std::to_string(order));
        writeFile(folder / ("0000000000000001-" + std::to_string(10000000 + order) + ".edits"), bytes);
    }
    EditsJournal::open(String(folder.path().c_str()));
    std::vector<std::string> read;
    for (const EditsJournal::Command& command : EditsJournal::takeLeft()) {
        std::string path = command.edits.at(0).path.asCString();
        read.push_back(path.substr(path.find(' ') + 1, path.find('.') - path.find(' ') - 1));
    }
    EXPECT_EQ(read, expected);
    ValuesBeforeEditLog::close();
}

// The note beside a command of the edits that reached their files tells only of the command's
// own edits; one that is no such note tells of none, and the command comes back whole.
TEST(EditsJournalTest, TheNoteOfTheEditsWrittenTellsOnlyOfTheCommandsOwnEdits)
{
    namespace fs = std::filesystem;
    auto indexes = [](std::initializer_list<uint32_t> list) {
        std::string bytes;
        for (uint32_t index : list)
            for (int at = 0; at < 4; ++at)
                bytes.push_back(char(index >> (8 * at)));
        return bytes;
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::vector<bool> written;
    };
    const Case cases[] = {
        { "the second edit noted", [&](const std::string& path) { writeFile(path, indexes({ 1 })); }, { false, true, false } },
        { "a note cut short", [&](const std::string& path) { writeFile(path, indexes({ 2 }) + "\1\0"); }, { false, false, true } },
        { "an edit the command lacks", [&](const std::string& path) { writeFile(path, indexes({ 3, 70000 })); }, { false, false, false } },
        { "longer than the command's edits can note",
            [&](const std::string& path) { writeFile(path, indexes({ 0, 1, 2, 0 })); }, { false, false, false } },
        { "a folder", [](const std::string& path) { fs::create_directory(path); }, { false, false, false } },
        { "a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, { false, false, false } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        TemporaryFolder folder;
        const std::string command = folder / commandFileNamed(0);
        writeFile(command, EditsJournal::encode(commandOf({ { 1, String("1") }, { 2, String("1") }, { 3, String("1") } })));
        each.make(command + ".written");
        EditsJournal::open(String(folder.path().c_str()));
        std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
        ASSERT_EQ(left.size(), 1u);
        std::vector<bool> written;
        for (const EditsJournal::Edit& edit : left[0].edits)
            written.push_back(edit.written);
        EXPECT_EQ(written, each.written);
    }
    ValuesBeforeEditLog::close();
}

// What a record became against what it held: the fields changed, and a rating given as a rating
// (which the file's other ratings follow) even where the record held those stars already.
TEST(EditsJournalTest, AnEditBetweenTwoRecordsHoldsTheFieldsChangedAndARatingGiven)
{
    MBMetadata before;
    before.fields[rating] = MBMetadata::stringToKey(String("4"));
    before.fields[StaticMetadata_IPTCCity] = MBMetadata::stringToKey(String("Oslo"));
    std::unique_ptr<MBMetadata> after(before.duplicate());
    EXPECT_FALSE(EditsJournal::editBetween(1, String("/a.jpg"), before, *after)) << "nothing changed";

    after->setEdited(StaticMetadata_IPTCCity, MBMetadata::stringToKey(String("Bergen")));
    auto edit = EditsJournal::editBetween(1, String("/a.jpg"), before, *after);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->values, (MetadataFieldEdits { { StaticMetadata_IPTCCity, String("Bergen") } }));

    after->setEdited(rating, MBMetadata::stringToKey(String("4")));
    after->pendingRatingEdit = MBMetadata::stringToKey(RatingEdit { String("4") }.text());
    edit = EditsJournal::editBetween(1, String("/a.jpg"), before, *after);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->values.size(), 2u);
    ASSERT_TRUE(edit->values.contains(RatingEdit::editField));
    EXPECT_EQ(RatingEdit::ofText(*edit->values.at(RatingEdit::editField)).value, String("4"));
}
