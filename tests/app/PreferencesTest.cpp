/*
 * Takes the process-wide preference store through start, change, write and end, and checks both
 * the values it gives back and the bytes on disk. The fixture points the data folder into a
 * temporary one before any test runs, and the store is ended again after each test because it is
 * static state. A test typically calls init, sets values, ends the store and starts it again, so
 * that what it reads afterwards has come through the file. Tests of damage put the file in place
 * by hand before init, and tests of failure make a write fail and compare the old content.
 */
#include "support/TestPrerequisite.h"
#include "platform/TemporaryFolder.h"

#include "core/Data.h"
#include "core/Preferences.h"
#include "core/FileFaults.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/Stream.h"
#include "ui/View.h"
#include "platform/linux/ApplicationNames.h"

#include <atomic>
#include <clocale>
#include <thread>
#include <gtest/gtest.h>

using orvel::Preferences;
using orvel::String;

namespace fs = std::filesystem;

namespace {

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        orvel::setApplicationNames("Quillframe", "Tessaly");
        // The path is made of the data folder, the second name as subfolder and the first name as
        // the start of the file name, so both variables and both names have to be set before a
        // test first calls init.
        file = home / "data/Tessaly/QuillframePrefs.xml";
    }
    // This also runs after tests that have ended the store themselves, so cleanup has to bear a
    // second call.
    void TearDown() override { Preferences::cleanup(); }

    // Ending the store writes what has changed and drops it from memory; after the init a value
    // can only have come from the file.
    void restart()
    {
        Preferences::cleanup();
        Preferences::init();
    }

    // As a member it outlives TearDown, so a write done by the last cleanup still finds its
    // folder.
    TemporaryFolder home;
    std::string file;
};

TEST_F(PreferencesTest, LivesInTheMakersDataFolder)
{
    // No init has run here: the path is known and its folder exists before the store is started.
    EXPECT_EQ(Preferences::filePath().asCString(), file);
    EXPECT_TRUE(fs::is_directory(home / "data/Tessaly"));
}

TEST_F(PreferencesTest, FirstStartGivesDefaultsAndARunWithoutChangesWritesNothing)
{
    // There is no store yet to take this value, so it must neither show up after init nor count as
    // a change that makes cleanup write a file.
    Preferences::setStringValue("before", "init");
    Preferences::init();
    EXPECT_FALSE(Preferences::valueExists("before"));
    EXPECT_EQ(Preferences::integerValue("missing", 7), 7);
    EXPECT_EQ(Preferences::object("missing"), nullptr);
    Preferences::cleanup();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Preferences::integerValue("after cleanup", 3), 3);
}

TEST_F(PreferencesTest, SettingsSurviveARestartAndConvertBetweenKinds)
{
    Preferences::init();
    Preferences::setStringValue("name", "12 monkeys");
    Preferences::setIntegerValue("count", -5);
    Preferences::setDoubleValue("ratio", 2.9);
    Preferences::setRectangleValue("frame", { 10.5f, 20, 300, 400.25f });
    auto* list = new orvel::List;
    Preferences::setObject("list", list);
    list->release();
    restart();

    EXPECT_EQ(Preferences::stringValue("name", "x").asCString(), "12 monkeys");
    // Text is read as a number as far as its leading digits go: "12 monkeys" gives 12.
    EXPECT_EQ(Preferences::integerValue("name", 0), 12);
    EXPECT_EQ(Preferences::integerValue("count", 0), -5);
    EXPECT_EQ(Preferences::stringValue("count", "x").asCString(), "-5");
    EXPECT_EQ(Preferences::doubleValue("ratio", 0), 2.9);
    // A double loses its fraction and is not rounded: 2.9 gives 2, not 3.
    EXPECT_EQ(Preferences::integerValue("ratio", 0), 2);
    EXPECT_EQ(Preferences::rectangleValue("frame", { }), (orvel::Rectangle { 10.5f, 20, 300, 400.25f }));
    // A list has no reading as a number, and an empty one none as a rectangle, so the caller's
    // default comes back.
    EXPECT_EQ(Preferences::integerValue("list", 9), 9);
    EXPECT_EQ(Preferences::rectangleValue("list", { 1, 2, 3, 4 }), (orvel::Rectangle { 1, 2, 3, 4 }));
    orvel::Object* stored = Preferences::object("list");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->typeAsID(), orvel::List::classTypeAsID());
    // object() hands out a reference that the caller has to release.
    stored->release();
}

TEST_F(PreferencesTest, ARunWithoutChangesLeavesTheFileUntouched)
{
    Preferences::init();
    Preferences::setIntegerValue("kept", 1);
    Preferences::cleanup();
    std::string before = contentsOf(file);
    // An hour back, so that a rewrite shows in the time stamp even if it happens within the
    // clock's resolution.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back rather than kept from the line above, because the file system may store the time
    // more coarsely than the clock gives it.
    auto stamp = fs::last_write_time(file);

    Preferences::init();
    EXPECT_EQ(Preferences::integerValue("kept", 0), 1);
    Preferences::cleanup();
    EXPECT_EQ(fs::last_write_time(file), stamp);
    EXPECT_EQ(contentsOf(file), before);
}

TEST_F(PreferencesTest, SettingsSetAgainToTheirValuesLeaveTheFileUntouched)
{
    Preferences::init();
    Preferences::setIntegerValue("kept", 1);
    Preferences::setRectangleValue("frame", { 1, 2, 3, 4 });
    Preferences::cleanup();
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto stamp = fs::last_write_time(file);

    // What a quit does with the window's frame, every time.
    Preferences::init();
    Preferences::setIntegerValue("kept", 1);
    Preferences::setRectangleValue("frame", { 1, 2, 3, 4 });
    Preferences::cleanup();
    EXPECT_EQ(fs::last_write_time(file), stamp) << "written with nothing changed";

    Preferences::init();
    // Just the last number differs, 5 for 4, and that has to be enough for a write.
    Preferences::setRectangleValue("frame", { 1, 2, 3, 5 });
    Preferences::cleanup();
    EXPECT_NE(fs::last_write_time(file), stamp);
    Preferences::init();
    EXPECT_EQ(Preferences::rectangleValue("frame", { }), (orvel::Rectangle { 1, 2, 3, 5 }));

    // A file gone meanwhile is written again.
    Preferences::setIntegerValue("kept", 1);
    // "kept" was set to the value it already had, so nothing counts as changed; cleanup has to
    // notice by itself that the file is missing.
    fs::remove(file);
    Preferences::cleanup();
    Preferences::init();
    EXPECT_EQ(Preferences::integerValue("kept", 0), 1);
}

TEST_F(PreferencesTest, UnreadableFileIsMovedAsideNotOverwritten)
{
    fs::create_directories(home / "data/Tessaly");
    writeText(file, "<half a preference file");
    Preferences::init();
    EXPECT_FALSE(Preferences::valueExists("anything"));
    EXPECT_EQ(contentsOf(file + ".unreadable"), "<half a preference file");

    Preferences::setIntegerValue("new", 2);
    EXPECT_TRUE(Preferences::write());
    EXPECT_EQ(contentsOf(file + ".unreadable"), "<half a preference file");
    restart();
    EXPECT_EQ(Preferences::integerValue("new", 0), 2);
}

// A file cut short (a full disk, a copy stopped half-way) is damaged even where what it holds
// reads as values: it is kept aside whole, never read in part and written over.
TEST_F(PreferencesTest, ACutFileIsMovedAsideWhereverItWasCut)
{
    Preferences::init();
    for (int index = 0; index < 40; ++index)
        Preferences::setIntegerValue(String(("setting" + std::to_string(index)).c_str()), index);
    Preferences::setRectangleValue("window", { 10, 20, 800, 600 });
    ASSERT_TRUE(Preferences::write());
    std::string whole = contentsOf(file);
    ASSERT_FALSE(whole.empty());
    for (double kept : { 0.95, 0.6, 0.3 }) {
        // A file of 4000 bytes, for example, is cut to 3800, 2400 and 1200 bytes.
        std::string cut = whole.substr(0, size_t(double(whole.size()) * kept));
        // Without this the copy of the round before could satisfy the checks below.
        fs::remove(file + ".unreadable");
        writeText(file, cut);
        // The running store has nothing unwritten, so its cleanup leaves the cut file alone and
        // the init after it reads just that.
        restart();
        EXPECT_FALSE(Preferences::valueExists("setting0")) << kept;
        EXPECT_EQ(contentsOf(file + ".unreadable"), cut) << kept;
        EXPECT_TRUE(Preferences::unreadableFile().movedAside) << kept;
    }
    writeText(file, whole);
    restart();
    EXPECT_EQ(Preferences::integerValue("setting39", 0), 39);
}

// The application tells the user where an unreadable file went; a file read tells nothing.
TEST_F(PreferencesTest, AnUnreadableFileIsNamedWhereItIsKept)
{
    fs::create_directories(home / "data/Tessaly");
    writeText(file, "<half a preference file");
    Preferences::init();
    Preferences::UnreadableFile unreadable = Preferences::unreadableFile();
    EXPECT_EQ(unreadable.keptAt.asCString(), file + ".unreadable");
    EXPECT_TRUE(unreadable.movedAside);
    EXPECT_TRUE(fs::exists(unreadable.keptAt.asCString()));

    Preferences::setIntegerValue("new", 2);
    restart();
    // The report belongs to the latest init: the file written meanwhile reads well, so no place is
    // named any more.
    EXPECT_TRUE(Preferences::unreadableFile().keptAt.isEmpty());
}

// The preference file holds values: a view named in it is never built.
TEST_F(PreferencesTest, OnlyValuesAreReadFromTheFile)
{
    fs::create_directories(home / "data/Tessaly");
    orvel::Dictionary stored;
    stored.setObject("kept", new orvel::Integer(5));
    stored.setObject("intruder", new orvel::View);
    // Written by the stream itself in XML mode, the view stands in the file in a well-formed way
    // and is turned down for its type, while "kept" beside it is still read.
    orvel::Data xml;
    xml.mode = orvel::StreamModeXML;
    xml.writeObject(&stored);
    writeText(file, std::string(reinterpret_cast<const char*>(xml.bytes()), size_t(xml.size())));
    Preferences::init();
    EXPECT_EQ(Preferences::integerValue("kept", 0), 5);
    EXPECT_FALSE(Preferences::valueExists("intruder"));
}

TEST_F(PreferencesTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    if (!home.mountSmallFileSystem("data", "16k"))
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    Preferences::init();
    Preferences::setStringValue("small", "fits");
    ASSERT_TRUE(Preferences::write());
    std::string before = contentsOf(file);

    // 100000 characters cannot fit into a file system of 16 KiB.
    Preferences::setStringValue("big", std::string(100000, 'x').c_str());
    EXPECT_FALSE(Preferences::write());
    EXPECT_EQ(contentsOf(file), before);
}

TEST_F(PreferencesTest, AWriteFailingAtAnyStepKeepsTheOldFileAndTheChange)
{
    Preferences::init();
    Preferences::setStringValue("kept", "old");
    ASSERT_TRUE(Preferences::write());
    std::string before = contentsOf(file);
    Preferences::setStringValue("kept", "new");
    for (auto step : { orvel::FileStep::create, orvel::FileStep::write, orvel::FileStep::sync, orvel::FileStep::rename }) {
        // Armed for a single failure on this file, so each round meets its own step and the write
        // after the loop meets none.
        orvel::FileFaults::failNext(step, 1, ENOSPC, "QuillframePrefs.xml");
        EXPECT_FALSE(Preferences::write()) << int(step);
        EXPECT_EQ(contentsOf(file), before) << int(step);
    }
    // Still to be written: the next write takes the change.
    ASSERT_TRUE(Preferences::write());
    restart();
    EXPECT_EQ(Preferences::stringValue("kept", "").asCString(), "new");
}

TEST_F(PreferencesTest, NumbersWrittenUnderAGermanLocaleReadBackUnderC)
{
    // Copied into a string, since later calls of setlocale may change the text behind the returned
    // pointer.
    std::string previous = setlocale(LC_ALL, nullptr);
    REQUIRE_PREREQUISITE(setlocale(LC_ALL, "de_DE.UTF-8"), "the de_DE.UTF-8 locale");
    Preferences::init();
    Preferences::setDoubleValue("half", 0.5);
    Preferences::setDoubleValue("precise", 1234.5678901234);
    Preferences::setRectangleValue("frame", { 0.25f, 1.5f, 2.75f, 3.125f });
    Preferences::cleanup();
    setlocale(LC_ALL, "C");

    // With the locale's decimal comma 0.5 would stand in the file as "0,5", which reads as 0 under
    // the C locale.
    EXPECT_EQ(contentsOf(file).find("0,5"), std::string::npos);
    Preferences::init();
    EXPECT_EQ(Preferences::doubleValue("half", 0), 0.5);
    EXPECT_NEAR(Preferences::doubleValue("precise", 0), 1234.5678901234, 1e-9);
    // These values are exact binary fractions, so they are compared for equality, unlike the long
    // decimal above.
    EXPECT_EQ(Preferences::rectangleValue("frame", { }), (orvel::Rectangle { 0.25f, 1.5f, 2.75f, 3.125f }));
    setlocale(LC_ALL, previous.c_str());
}

// A worker still reading and changing settings while the application ends and starts again
// (a media service's thread at quit) reads either the store or the defaults, never a store
// being deleted.
TEST_F(PreferencesTest, SettingsUsedOnAnotherThreadWhileTheStoreEndsAndStarts)
{
    Preferences::init();
    Preferences::setIntegerValue("count", 5);
    Preferences::write();
    std::atomic<bool> done { false };
    std::thread worker([&] {
        while (!done.load()) {
            // The default equals the stored value, so 5 is right whether the store is there or has
            // just ended.
            int count = Preferences::integerValue("count", 5);
            EXPECT_EQ(count, 5);
            Preferences::setIntegerValue("count", 5);
            Preferences::setStringValue("name", "worker");
            if (orvel::Object* value = Preferences::object("name"))
                value->release();
        }
    });
    for (int i = 0; i < 50; ++i) {
        Preferences::cleanup();
        Preferences::init();
    }
    done.store(true);
    worker.join();
    EXPECT_EQ(Preferences::integerValue("count", 0), 5);
}

} // namespace
