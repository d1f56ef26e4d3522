// The notes of what files and records held before marked edits, on disk beside the edits
// journal: a damaged or cut note reads as none and costs no other; a start keeps the notes of
// the undos the journal gives back, for both holders, and drops the rest; notes dropped while
// the program runs leave the log.

#include "metadata/KeywordListEdit.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "platform/TemporaryFolder.h"
#include "support/DeclaringFiles.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace orvel;
using Holder = ValuesBeforeEdit::Holder;
using Note = ValuesBeforeEditLog::Note;

namespace {

std::vector<String> words(std::initializer_list<const char*> texts)
{
    std::vector<String> list;
    for (const char* text : texts)
        list.push_back(String(text));
    return list;
}

std::string describe(const std::vector<Note>& notes)
{
    std::string text;
    for (const Note& note : notes)
        text += note.mark.asCString() + "/" + std::to_string(int(note.holder)) + "/" + std::to_string(note.list) + " ";
    return text;
}

// The note's frame with its first `@` put in place of by `bytes`, of the same length, its
// length and checksum made again: a note as its writer would frame bytes that no note holds.
std::string reframedWith(const Note& note, const std::string& bytes)
{
    std::string payload = ValuesBeforeEditLog::encode(note).substr(12);
    payload.replace(payload.find('@'), bytes.size(), bytes);
    return "VBNT" + declaring::little32(uint32_t(payload.size())) + declaring::little32(declaring::crc32Of(payload))
        + payload;
}

} // namespace

TEST(ValuesBeforeEditLogTest, ADamagedOrCutNoteReadsAsNoneAndEveryOtherOneStillReads)
{
    const Note first { String("1.2.1"), Holder::File, StaticMetadata_IPTCKeywords, words({ "sea" }) };
    const Note middle { String("1.2.2"), Holder::Record, StaticMetadata_DCSUBJECT, words({ "sea", "base" }) };
    const Note last { String("1.2.3"), Holder::File, StaticMetadata_IPTCXapRating, words({}) };
    const std::string header = ValuesBeforeEditLog::header();
    const std::string a = ValuesBeforeEditLog::encode(first), b = ValuesBeforeEditLog::encode(middle),
                      c = ValuesBeforeEditLog::encode(last);
    const std::string whole = header + a + b + c;
    const size_t middleAt = header.size() + a.size();
    auto changedAt = [&](size_t at, char to) {
        std::string bytes = whole;
        bytes[at] = to;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Note> expected;
    };
    const Case cases[] = {
        { "whole", whole, { first, middle, last } },
        { "the last note cut short", whole.substr(0, whole.size() - 2), { first, middle } },
        { "the last note cut inside its frame", whole.substr(0, whole.size() - c.size() + 6), { first, middle } },
        { "a byte of the middle note's words changed", changedAt(middleAt + b.size() - 2, 'X'), { first, last } },
        { "the middle note's length made larger", changedAt(middleAt + 5, '\x7F'), { first, last } },
        { "the middle note's length made smaller", changedAt(middleAt + 4, '\x02'), { first, last } },
        { "the middle note's own mark broken", changedAt(middleAt, 'x'), { first, last } },
        { "the middle note's checksum changed", changedAt(middleAt + 9, '\x55'), { first, last } },
        { "the header damaged", changedAt(1, 'x'), { first, middle, last } },
        { "bytes that are no note after the last", whole + std::string("VBNT\5\0\0\0garbage", 15), { first, middle, last } },
        { "a note appended after a cut one", header + a + b.substr(0, 9) + c, { first, last } },
        { "a log of a later form", changedAt(4, '\x02'), {} },
        // Framed whole, but a text that does not read back as its bytes would be another word.
        { "a middle note whose word is no UTF-8",
            header + a + reframedWith({ String("1.2.2"), Holder::Record, StaticMetadata_DCSUBJECT, words({ "s@a" }) }, "\xCF") + c,
            { first, last } },
        { "a middle note whose mark holds a zero byte",
            header + a + reframedWith({ String("1.@.2"), Holder::Record, StaticMetadata_DCSUBJECT, words({ "sea" }) }, std::string(1, '\0')) + c,
            { first, last } },
        { "a middle note framed again unchanged",
            header + a + reframedWith({ String("1.2.2"), Holder::Record, StaticMetadata_DCSUBJECT, words({ "sea", "b@se" }) }, "a") + c,
            { first, middle, last } },
        { "nothing", std::string(), {} },
    };
    for (const Case& each : cases)
        EXPECT_EQ(ValuesBeforeEditLog::decode(each.bytes), each.expected)
            << each.what << ": " << describe(ValuesBeforeEditLog::decode(each.bytes));
}

// A note keeps only what it is given: the words of the step, each with the word before it,
// which tells an undo where it goes back, not the whole list.
TEST(ValuesBeforeEditLogTest, ANoteOfAKeywordListHoldsOnlyTheWordsTheStepTouchesAndTheirPlaces)
{
    TemporaryFolder folder;
    ValuesBeforeEditLog::open(String(folder.path().c_str()), {});
    RetainedHandle<ValuesBeforeEdit> before = ValuesBeforeEdit::made();
    std::vector<String> list;
    for (int index = 0; index < 500; ++index)
        list.push_back(String(("word" + std::to_string(index)).c_str()));
    list.push_back(String("sea"));
    KeywordListEdit edit { { String("sea"), String("sky") }, {}, before->mark() };
    EXPECT_EQ(edit.appliedToList(Holder::File, StaticMetadata_IPTCKeywords, list).size(), 502u);
    ValuesBeforeEditLog::close();

    std::vector<Note> notes = ValuesBeforeEditLog::decode(contentsOf(folder / ValuesBeforeEditLog::fileName));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], (Note { before->mark(), Holder::File, StaticMetadata_IPTCKeywords, words({ "word499", "sea" }) }));
}

TEST(ValuesBeforeEditLogTest, AStartKeepsTheNotesOfTheUndosGivenBackForBothHoldersAndDropsTheOthers)
{
    TemporaryFolder folder;
    const String journal(folder.path().c_str());
    const std::string log = folder / ValuesBeforeEditLog::fileName;
    // Marks no other test of this run uses: what the holders hold comes from the log alone.
    const String undone("start-test.undone"), gone("start-test.gone");
    ValuesBeforeEditLog::open(journal, {});
    ValuesBeforeEditLog::keep({ undone, Holder::File, StaticMetadata_IPTCKeywords, words({ "sea" }) });
    ValuesBeforeEditLog::keep({ undone, Holder::Record, StaticMetadata_DCSUBJECT, words({}) });
    ValuesBeforeEditLog::keep({ undone, Holder::Record, StaticMetadata_IPTCKeywords, words({}) });
    ValuesBeforeEditLog::keep({ gone, Holder::File, StaticMetadata_IPTCXapRating, words({ "3" }) });
    // Killed while a note was being appended.
    ValuesBeforeEditLog::close();
    std::ofstream(log, std::ios::binary | std::ios::app) << ValuesBeforeEditLog::encode({ undone, Holder::File,
        StaticMetadata_IPTCXapRating, words({ "2" }) }).substr(0, 10);

    ValuesBeforeEditLog::open(journal, { undone.asCString() });
    RetainedHandle<ValuesBeforeEdit> before = ValuesBeforeEdit::ofMark(undone);
    struct Expected {
        Holder holder;
        int list;
        std::optional<std::vector<String>> held;
    };
    const Expected expected[] = {
        { Holder::File, StaticMetadata_IPTCKeywords, words({ "sea" }) },
        { Holder::Record, StaticMetadata_IPTCKeywords, words({}) },
        { Holder::Record, StaticMetadata_DCSUBJECT, words({}) },
        // The file took no note of the list: it gets the record's.
        { Holder::File, StaticMetadata_DCSUBJECT, words({}) },
        { Holder::File, StaticMetadata_IPTCXapRating, std::nullopt },
    };
    for (const Expected& each : expected)
        EXPECT_EQ(before->held(each.holder, each.list), each.held) << int(each.holder) << " " << each.list;
    EXPECT_EQ(ValuesBeforeEdit::ofMark(gone)->held(Holder::File, StaticMetadata_IPTCXapRating), std::nullopt);

    // Killed again before the undo was written: the notes are still there, for both holders.
    ValuesBeforeEditLog::close();
    std::vector<Note> kept = ValuesBeforeEditLog::decode(contentsOf(log));
    EXPECT_EQ(kept.size(), 4u) << describe(kept);
    for (const Note& note : kept)
        EXPECT_EQ(note.mark, undone);

    // A start that gives no undo back leaves no note.
    ValuesBeforeEditLog::open(journal, {});
    ValuesBeforeEditLog::close();
    EXPECT_FALSE(std::filesystem::exists(log));
}

// The notes of undos that reached their files leave the log once they are many; a step redone
// after its undo takes its notes again.
TEST(ValuesBeforeEditLogTest, DroppedNotesLeaveTheLogAndANoteTakenAgainComesBack)
{
    TemporaryFolder folder;
    const std::string log = folder / ValuesBeforeEditLog::fileName;
    ValuesBeforeEditLog::open(String(folder.path().c_str()), {});
    std::set<std::string> undone;
    for (int index = 0; index < 8000; ++index) {
        String mark(("drop-test." + std::to_string(index)).c_str());
        undone.insert(mark.asCString());
        ValuesBeforeEditLog::keep({ mark, Holder::File, StaticMetadata_IPTCKeywords, words({ "sea", "sky" }) });
    }
    const Note redone { String("drop-test.0"), Holder::File, StaticMetadata_IPTCKeywords, words({ "sea", "sky" }) };
    const Note stays { String("drop-test.kept"), Holder::File, StaticMetadata_IPTCXapRating, words({ "4" }) };
    ValuesBeforeEditLog::keep(stays);
    size_t full = std::filesystem::file_size(log);

    ValuesBeforeEditLog::drop(undone);
    EXPECT_EQ(ValuesBeforeEditLog::decode(contentsOf(log)), std::vector<Note> { stays });
    EXPECT_LT(std::filesystem::file_size(log), full / 100);
    ValuesBeforeEditLog::keep(redone);
    ValuesBeforeEditLog::sync();
    EXPECT_EQ(ValuesBeforeEditLog::decode(contentsOf(log)), (std::vector<Note> { stays, redone }));
    ValuesBeforeEditLog::close();
}

// A log that cannot be read at a start is left as it is for the next one, not taken for an
// empty log and removed; and one too large to be a log takes no memory for its length.
TEST(ValuesBeforeEditLogTest, ALogThatDoesNotReadIsLeftAsItIs)
{
    namespace fs = std::filesystem;
    TemporaryFolder folder;
    const std::string log = folder / ValuesBeforeEditLog::fileName;
    const Note note { String("unread-test.1"), Holder::File, StaticMetadata_IPTCKeywords, words({ "sea" }) };
    std::ofstream(log, std::ios::binary) << ValuesBeforeEditLog::header() + ValuesBeforeEditLog::encode(note);
    // Sparse: it takes no disk.
    const uintmax_t tooLarge = (uintmax_t(1) << 30) + 1;
    fs::resize_file(log, tooLarge);
    const int64_t peakBefore = peakResidentBytes();
    ValuesBeforeEditLog::open(String(folder.path().c_str()), { note.mark.asCString() });
    EXPECT_LT(peakResidentBytes() - peakBefore, int64_t(64) << 20);
    ValuesBeforeEditLog::close();
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(fs::file_size(log), tooLarge);
}
