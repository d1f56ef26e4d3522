// After a kill in the middle of a command over many files, whose records the store's shards
// had saved only in part, the next start gives the command back whole: every file's record
// holds it, marked unwritten for the writer, and the user is told what came back.

#include "media/AppIntrospect.h"
#include "media/EditsJournalReplay.h"
#include "metadata/EditsJournal.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataStoreSupport.h"
#include "metadata/RatingEdit.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

using namespace orvel;

namespace {

// The crash journal of this run in the folder's data folder.
void keepCrashJournalIn(const TemporaryFolder& files)
{
    setenv("XDG_DATA_HOME", (files / "data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
    std::filesystem::create_directories(appPersistentDataPath().asCString());
}

// A rating of three pictures, kept in the journal of the folder `commands`; `ids` their ids.
EditsJournal::Command recordedRating(MetadataStoreFixture& fixture, const String& commands, const char* value, std::vector<int>& ids)
{
    EditsJournal::open(commands);
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    for (const char* name : { "/pictures/a.jpg", "/pictures/b.jpg", "/pictures/c.tif" }) {
        ids.push_back(fixture.idOf(name));
        command.edits.push_back({ ids.back(), String(name), { { StaticMetadata_IPTCXapRating, String(value) } } });
    }
    EditsJournal::record(command);
    return command;
}

} // namespace

TEST(EditsJournalReplayTest, ACommandLeftByAKilledRunComesBackWholeAndStaysKeptUntilWritten)
{
    constexpr int rating = StaticMetadata_IPTCXapRating;
    MetadataStoreFixture fixture;
    String commands((fixture.folder + "/Commands").c_str());
    std::vector<int> ids;
    EditsJournal::Command command = recordedRating(fixture, commands, "1", ids);
    ASSERT_FALSE(command.file.isEmpty());
    // Killed once the shard of one file had saved its record, those of the others not yet.
    auto* saved = new MBMetadata;
    saved->setEdited(rating, MBMetadata::stringToKey(String("1")));
    fixture.store()->setMetadataForURL(ids[0], saved);
    fixture.reopen();
    LeftUnwrittenEdits::take();

    EditsJournal::open(commands);
    EditsJournalReplay::Outcome outcome = EditsJournalReplay::run();
    EXPECT_EQ(outcome.files, 3);
    EXPECT_EQ(EditsJournalReplay::textFor(outcome),
        String("The rating of 3 items, not yet written to their files, came back and is being written."));
    std::vector<int> noted = LeftUnwrittenEdits::take();
    for (int id : ids) {
        MBMetadata record = fixture.recordOf(id);
        EXPECT_EQ(MBMetadata::keyToString(record.fields[rating]), String("1")) << id;
        EXPECT_TRUE(record.unwrittenFields.contains(rating)) << id;
        EXPECT_GE(record.unwrittenSince, command.madeAt) << id;
        EXPECT_NE(std::find(noted.begin(), noted.end(), id), noted.end()) << id << " is not handed to the writer";
    }

    // Killed again before the writes: the command is still there, whole.
    EditsJournal::open(commands);
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].edits.size(), 3u);

    // Written into every file, it goes.
    EditsJournal::open(commands);
    EditsJournalReplay::run();
    for (int id : ids)
        fixture.store()->markWritten(id, { { rating, MBMetadata::stringToKey(String("1")) } });
    EXPECT_TRUE(std::filesystem::is_empty(commands.asCString()));
    EXPECT_TRUE(EditsJournalReplay::textFor({}).isEmpty());
}

// Killed after some of the command's files were written: the command comes back whole, but the
// user hears only of the files still to write.
TEST(EditsJournalReplayTest, OnlyTheFilesNotWrittenBeforeTheKillAreToldOf)
{
    constexpr int rating = StaticMetadata_IPTCXapRating;
    MetadataStoreFixture fixture;
    String commands((fixture.folder + "/Commands").c_str());
    std::vector<int> ids;
    EditsJournal::Command command = recordedRating(fixture, commands, "4", ids);
    ASSERT_FALSE(command.file.isEmpty());
    fixture.store()->markWritten(ids[0], { { rating, MBMetadata::stringToKey(String("4")) } });
    // The next note was cut short by the kill.
    std::ofstream(std::string(command.file.asCString()) + ".written", std::ios::binary | std::ios::app) << "\x01\x00";
    fixture.reopen();
    LeftUnwrittenEdits::take();

    EditsJournal::open(commands);
    EditsJournalReplay::Outcome outcome = EditsJournalReplay::run();
    EXPECT_EQ(outcome.files, 2);
    EXPECT_EQ(EditsJournalReplay::textFor(outcome),
        String("The rating of 2 items, not yet written to their files, came back and is being written."));
    for (int id : ids) {
        MBMetadata record = fixture.recordOf(id);
        EXPECT_EQ(MBMetadata::keyToString(record.fields[rating]), String("4")) << id << ": given back whole";
    }
}

TEST(EditsJournalReplayTest, ACommandComesBackWithoutWaitingForRecordsTheStoreHasNotRead)
{
    constexpr int rating = StaticMetadata_IPTCXapRating;
    constexpr int city = StaticMetadata_IPTCCity;
    TemporaryFolder folder;
    String commands((folder.path() + "/Commands").c_str());
    EditsJournal::open(commands);
    EditsJournal::Command command;
    command.madeAt = MBMetadata::fileClockNow();
    for (const char* name : { "/pictures/a.jpg", "/pictures/b.jpg" })
        command.edits.push_back({ 0, String(name), { { rating, String("4") } } });
    ASSERT_TRUE(EditsJournal::record(command));
    {
        // What the store held of each file: a city, no rating.
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(folder.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        for (const EditsJournal::Edit& edit : command.edits) {
            auto* record = new MBMetadata;
            record->fields[city] = MBMetadata::stringToKey(String("Lima"));
            earlier.setMetadataForURL(MediaServer::server()->urlToID(edit.path, false), edit.path, record);
        }
    }
    auto* store = new HeldBackStore(folder.path());
    LeftUnwrittenEdits::take();

    EditsJournal::open(commands);
    EditsJournalReplay::Outcome outcome = EditsJournalReplay::run();
    EXPECT_EQ(outcome.files, 2);
    EXPECT_EQ(store->lateAsks, 0) << "the start waited for records the store had not read";
    EXPECT_EQ(LeftUnwrittenEdits::take().size(), 2u);
    for (const EditsJournal::Edit& edit : command.edits) {
        int urlID = MediaServer::server()->urlToID(edit.path, false);
        store->catchUp(urlID);
        MBMetadata* record = store->metadataForURL(urlID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(MBMetadata::keyToString(record->fields[rating]), String("4")) << edit.path.asCString();
        EXPECT_EQ(MBMetadata::keyToString(record->fields[city]), String("Lima")) << edit.path.asCString();
        EXPECT_EQ(record->unwrittenFields, std::set<int> { rating });
        EXPECT_GE(record->unwrittenSince, command.madeAt);
        record->release();
    }
    MBMetadataDatabase::cleanup();
    MediaServer::cleanup();
}

// A marked step given to files not read yet (keywords, a rating) and undone at once, left by a
// killed run: given back, whether the step came back with the undo or had been written and gone,
// each record keeps what it holds, which may not be its file's (b.jpg's was made before any
// read), showing the step but not its undo, and the edits wait for each file's own values, to
// be written as they are.
TEST(EditsJournalReplayTest, AMarkedStepAndItsUndoLeftByAKilledRunWaitForEachFilesOwnValues)
{
    struct Kind {
        const char* what;
        int field;
        // What a.jpg's record held in the field; b.jpg's held none.
        const char* held;
        // What each shows of the step, which waits with its undo.
        const char* heldShown;
        const char* lackingShown;
        std::function<std::pair<int, String>(const String& mark, bool undoing)> edit;
    };
    const Kind kinds[] = {
        { "keywords", StaticMetadata_IPTCKeywords, "base;sea", "base;sea", "sea",
            [](const String& mark, bool undoing) {
                KeywordListEdit edit = undoing ? KeywordListEdit { {}, { String("sea") }, String(), mark }
                                               : KeywordListEdit { { String("sea") }, {}, mark };
                return std::pair { KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords), edit.text() };
            } },
        { "rating", StaticMetadata_IPTCXapRating, "4", "3", "3",
            [](const String& mark, bool undoing) {
                RatingEdit edit = undoing ? RatingEdit { std::nullopt, String(), mark } : RatingEdit { String("3"), mark };
                return std::pair { RatingEdit::editField, edit.text() };
            } },
    };
    for (const Kind& kind : kinds)
        for (bool stepLeft : { true, false }) {
            std::string what = std::string(kind.what) + (stepLeft ? ": the step and its undo left" : ": the undo left alone");
            MetadataStoreFixture fixture;
            String commands((fixture.folder + "/Commands").c_str());
            int held = fixture.idOf("/pictures/a.jpg");
            int lacking = fixture.idOf("/pictures/b.jpg");
            auto* record = new MBMetadata;
            record->fields[kind.field] = MBMetadata::stringToKey(String(kind.held));
            fixture.store()->setMetadataForURL(held, record);
            fixture.store()->setMetadataForURL(lacking, new MBMetadata);
            fixture.reopen();
            LeftUnwrittenEdits::take();
            EditsJournal::open(commands);
            for (bool undoing : { false, true }) {
                if (!undoing && !stepLeft)
                    continue;
                EditsJournal::Command command;
                command.madeAt = MBMetadata::fileClockNow();
                for (const char* name : { "/pictures/a.jpg", "/pictures/b.jpg" }) {
                    // A mark of its own for each file's edit, one this run never saw, as after a restart.
                    auto [field, text] = kind.edit(String((what + name).c_str()), undoing);
                    command.edits.push_back({ fixture.idOf(name), String(name), { { field, text } } });
                }
                ASSERT_TRUE(EditsJournal::record(command)) << what;
            }

            EditsJournal::open(commands);
            EditsJournalReplay::run();
            std::vector<int> noted = LeftUnwrittenEdits::take();
            for (auto [id, own, shown] : { std::tuple { held, kind.held, kind.heldShown }, { lacking, "", kind.lackingShown } }) {
                MBMetadata given = fixture.recordOf(id);
                auto field = given.fields.find(kind.field);
                String text = field == given.fields.end() ? String() : MBMetadata::keyToString(field->second);
                EXPECT_EQ(KeywordListEdit::joined(KeywordListEdit::wordsOf(text)).asCString(), std::string(stepLeft ? shown : own))
                    << what << " " << id;
                EXPECT_FALSE(given.unwrittenFields.contains(kind.field)) << what << " " << id;
                long long madeAt = 0;
                EXPECT_EQ(fixture.store()->editsWaitingForFileValues(id, madeAt).size(), stepLeft ? 2u : 1u) << what << " " << id;
                EXPECT_NE(std::find(noted.begin(), noted.end(), id), noted.end()) << what << " " << id << " is not handed to the writer";
            }
        }
}

// Killed once the writer had put a file in place but not yet its sidecar: that change is the
// program's own and the edit is written again; a later change of the file, or one of its
// sidecar, is another program's, whose values win.
TEST(EditsJournalReplayTest, AFileLeftBetweenItsWriteAndItsSidecarsIsTheProgramsOwnChange)
{
    MetadataStoreFixture fixture;
    TemporaryFolder files;
    keepCrashJournalIn(files);
    std::ofstream(files / "cut.xmp") << "the sidecar as it was";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MBMetadata record;
    record.setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("3")));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    String cut((files / "cut.jpg").c_str());
    String other((files / "other.jpg").c_str());
    for (const String& path : { cut, other })
        std::ofstream(path.asCString()) << "written after the edit";
    String action(LeftUnwrittenEdits::writeAction);
    AppIntrospect::beginAction(action, String((cut.asCString() + "\n" + LeftUnwrittenEdits::stampOf(cut)).c_str()));

    EditsJournal::open(String((fixture.folder + "/Commands").c_str()));
    EditsJournalReplay::run();
    String left;
    EXPECT_TRUE(AppIntrospect::actionDidFinish(action, left)) << left.asCString();
    EXPECT_FALSE(LeftUnwrittenEdits::fileIsNewer(record, cut));
    EXPECT_TRUE(LeftUnwrittenEdits::fileIsNewer(record, other));
    std::ofstream(files / "cut.xmp") << "the sidecar as another program wrote it";
    EXPECT_TRUE(LeftUnwrittenEdits::fileIsNewer(record, cut)) << "a sidecar changed since";
    std::filesystem::remove(files / "cut.xmp");
    std::ofstream(cut.asCString()) << "written again, by another program";
    EXPECT_TRUE(LeftUnwrittenEdits::fileIsNewer(record, cut)) << "a file changed since the write";
}

// Killed right before the writer's new file went into place, or right after: the note holds
// the new file's stamp, which the rename keeps. That file in place is the program's own change;
// the old file left as it was is no change at all; the old file rewritten by another program
// once the run had ended is that program's change, whose values win.
TEST(EditsJournalReplayTest, AFileNotedAsItWasPutInPlaceIsTheProgramsOwnChangeAndNoOther)
{
    struct Case {
        const char* what;
        bool putInPlace;
        bool rewrittenByAnother;
        bool newer;
    };
    const Case cases[] = {
        { "the new file put in place", true, false, false },
        { "the new file never put in place", false, false, false },
        { "the old file rewritten by another program", false, true, true },
        { "the new file rewritten by another program", true, true, true },
    };
    for (const Case& each : cases) {
        MetadataStoreFixture fixture;
        TemporaryFolder files;
        keepCrashJournalIn(files);
        String cut((files / "cut.jpg").c_str());
        std::ofstream(cut.asCString()) << "the file as it was";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MBMetadata record;
        record.setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("4")));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The writer's new file, made after the edit, noted right before its rename.
        const char* written = "the file with the edit";
        std::filesystem::path newFile = files / ".cut.jpg.0123456789abcdef.tmp";
        std::ofstream(newFile) << written;
        String action(LeftUnwrittenEdits::writeAction);
        AppIntrospect::beginAction(
            action, String((cut.asCString() + "\n" + LeftUnwrittenEdits::stampOfSystemPath(newFile.string())).c_str()));
        if (each.putInPlace)
            std::filesystem::rename(newFile, cut.asCString());
        if (each.rewrittenByAnother) {
            // As exiftool writes: a new file renamed over the old one, here of the same bytes.
            std::filesystem::path theirs = files / "cut.jpg_exiftool_tmp";
            std::ofstream(theirs) << written;
            std::filesystem::rename(theirs, cut.asCString());
        }

        EditsJournal::open(String((fixture.folder + "/Commands").c_str()));
        EditsJournalReplay::run();
        EXPECT_EQ(LeftUnwrittenEdits::fileIsNewer(record, cut), each.newer) << each.what;
    }
}
