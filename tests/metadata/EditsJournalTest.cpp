// A command over many files is kept on disk whole until every file holds it: read back as it
// was written or not at all, and gone only once each file got the command's own values; an
// undo's notes of what the files held come back with it and go with it.

#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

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
