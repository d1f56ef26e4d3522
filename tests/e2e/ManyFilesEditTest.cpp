// Five JPEGs tagged differently by exiftool, edited together in the Metadata pane: the files
// change only in what was typed, each keeps its own values and keywords.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/FileTags.h"
#include "e2e/support/ImmutableFiles.h"
#include "e2e/support/JobReport.h"
#include "e2e/support/KeywordsPane.h"
#include "e2e/support/MainWindow.h"
#include "e2e/support/MetadataPane.h"
#include "e2e/support/ProgramSession.h"
#include "e2e/support/PanelFit.h"
#include "e2e/support/TestPicture.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using namespace e2e;

namespace {

class ManyFilesEdit : public ::testing::Test, protected ProgramSession {
protected:
    void SetUp() override
    {
        photos = home.path() / "Photos";
        std::filesystem::create_directories(photos);
        // City in one, Copyright in some, a caption, keywords and a date of each file's own.
        const std::vector<std::vector<std::string>> tags {
            { "-IPTC:City=Oslo", "-IPTC:Caption-Abstract=Fjord", "-IPTC:Keywords=mountain", "-IPTC:Keywords=lake",
                "-IPTC:DateCreated=2021:05:01" },
            { "-IPTC:CopyrightNotice=Ann", "-IPTC:Caption-Abstract=Dune", "-IPTC:Keywords=mountain",
                "-IPTC:Keywords=sea", "-IPTC:DateCreated=2022:06:02" },
            { "-IPTC:CopyrightNotice=Ann", "-IPTC:Caption-Abstract=Harbour", "-IPTC:Keywords=boat",
                "-IPTC:DateCreated=2023:07:03" },
            { "-IPTC:Caption-Abstract=Night", "-IPTC:DateCreated=2020:01:04", "-IPTC:Keywords=star" },
            { "-IPTC:CopyrightNotice=Bo", "-IPTC:Caption-Abstract=Storm", "-IPTC:Keywords=sea" },
        };
        for (size_t i = 0; i < tags.size(); ++i) {
            std::filesystem::path photo = photos / ("p" + std::to_string(i + 1) + ".jpg");
            runFixtureTool({ "convert", "-size", "80x60", "xc:orange", photo.string() });
            std::vector<std::string> command { "exiftool", "-q", "-overwrite_original" };
            command.insert(command.end(), tags[i].begin(), tags[i].end());
            command.push_back(photo.string());
            runFixtureTool(command);
            files.push_back(photo);
        }
    }

    void start()
    {
        ProgramSession::start();
        panels->dropFolder(photos, 0);
        program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "the photos in the grid");
    }
    void selectAll()
    {
        window->click(panels->cellNamed("p1"));
        window->key("a", { "ctrl" });
    }
    // Until every file shows the change of one tag, read outside the program.
    void waitForFiles(const std::string& tag, const std::function<bool(size_t, const std::string&)>& done)
    {
        for (size_t i = 0; i < files.size(); ++i) {
            std::string value;
            try {
                program->waitUntil([&] {
                    auto tags = readFileTags(files[i]);
                    value = tags.contains(tag) ? tags[tag] : "";
                    return done(i, value);
                }, tag + " in " + files[i].filename().string());
            } catch (const ProgramFailure& failure) {
                throw ProgramFailure(std::string(failure.what()) + ", which holds " + value);
            }
        }
    }

    MetadataPane metadata() { return MetadataPane(*program, *window); }

    std::filesystem::path photos;
    std::vector<std::filesystem::path> files;
};

TEST_F(ManyFilesEdit, OnlyTheFieldsTypedChangeAndKeywordsChangeByTheWordsTyped)
{
    std::vector<std::map<std::string, std::string>> before;
    for (const auto& file : files)
        before.push_back(readFileTags(file));
    start();
    metadata().showIPTC();
    selectAll();
    program->waitUntil([&] { return metadata().valueField("City")["text"] == "Oslo <Multiple Values>"; },
        "the city of one file among five, not " + metadata().valueField("City").dump());

    // Through the fields of differing values to Headline and Author: the focus edits nothing.
    for (const char* label : { "Caption", "Copyright Notice", "Date Created" }) {
        window->click(metadata().valueField(label)["frame"]);
        EXPECT_TRUE(metadata().valueField(label)["text"].get<std::string>().ends_with(" <Multiple Values>")) << label;
    }
    EXPECT_FALSE(metadata().buttonCaptioned("Save")) << "nothing typed yet";
    window->click(metadata().valueField("Headline")["frame"]);
    metadata().type("Harbour days");
    window->click(metadata().valueField("Author")["frame"]);
    metadata().type("Eve");
    metadata().save();
    waitForFiles("IPTC:By-line", [](size_t, const std::string& value) { return value == "\"Eve\""; });

    std::set<std::string> typed { "IPTC:Headline", "XMP-photoshop:Headline", "IPTC:By-line", "XMP-dc:Creator" };
    std::vector<std::map<std::string, std::string>> edited;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename());
        edited.push_back(readFileTags(files[i]));
        EXPECT_EQ(edited[i]["IPTC:Headline"], "\"Harbour days\"");
        for (const std::string& tag : changedTags(before[i], edited[i])) {
            bool bookkeeping = tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
                || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion";
            EXPECT_TRUE(typed.contains(tag) || bookkeeping) << tag << ": " << before[i][tag] << " -> " << edited[i][tag];
        }
    }

    // Keywords typed over the selection's words: "river" added, "sea" removed.
    program->waitUntil([&] { return metadata().valueField("Keywords")["text"].get<std::string>().ends_with(" <Multiple Values>"); },
        "the keywords of five files");
    window->click(metadata().valueField("Keywords")["frame"]);
    window->key("a", { "ctrl" });
    metadata().type("mountain;lake;boat;star;river");
    metadata().save();
    const std::vector<std::string> keywords { R"(["mountain","lake","river"])", R"(["mountain","river"])",
        R"(["boat","river"])", R"(["star","river"])", R"("river")" };
    waitForFiles("IPTC:Keywords", [&](size_t i, const std::string& value) { return value == keywords[i]; });
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename());
        auto after = readFileTags(files[i]);
        EXPECT_EQ(after["XMP-dc:Subject"], R"("river")") << "a packet without keywords gains only the word added";
        for (const std::string& tag : changedTags(edited[i], after)) {
            bool bookkeeping = tag.starts_with("File:") || tag == "Photoshop:IPTCDigest" || tag.starts_with("XMP-x:");
            EXPECT_TRUE(tag == "IPTC:Keywords" || tag == "XMP-dc:Subject" || bookkeeping) << tag;
        }
    }
}

// Five cities, one a file: the joined cities are never written. Marked, alone or with every
// field, each file keeps its own city; typed after the end of the joined text, every file gets
// what was typed, in IPTC and XMP alike.
TEST_F(ManyFilesEdit, TheJoinedCitiesAreNeverWrittenOnlyWhatWasTyped)
{
    const std::vector<std::string> cities { "Krak\xc3\xb3w", "K\xc3\xb6ln", "M\xc3\xa1laga", "Reykjav\xc3\xadk",
        "S\xc3\xa3o Paulo" };
    for (size_t i = 0; i < files.size(); ++i)
        runFixtureTool({ "exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8",
            "-IPTC:City=" + cities[i], "-XMP-photoshop:City=" + cities[i], files[i].string() });
    start();
    metadata().showIPTC();
    selectAll();
    program->waitUntil([&] { return metadata().valueField("City")["text"].get<std::string>().ends_with(" <Multiple Values>"); },
        "the cities of five files");
    auto eachKeepsItsCity = [&] {
        for (size_t i = 0; i < files.size(); ++i) {
            auto tags = readFileTags(files[i]);
            EXPECT_EQ(tags["IPTC:City"], "\"" + cities[i] + "\"") << files[i];
            EXPECT_EQ(tags["XMP-photoshop:City"], "\"" + cities[i] + "\"") << files[i];
        }
    };

    // Marked, then every field marked: saved, each file keeps its city. A headline typed after
    // each shows that the saves before it went through (the writes keep their order).
    const char* headlines[] = { "One", "Two" };
    for (const char* headline : headlines) {
        if (headline == headlines[0])
            window->click(metadata().markButtonOf("City")["frame"]);
        else
            window->click(metadata().buttonTagged(1011)["frame"]);
        metadata().save();
        window->click(metadata().valueField("Headline")["frame"]);
        window->key("a", { "ctrl" });
        metadata().type(headline);
        metadata().save();
        waitForFiles("IPTC:Headline", [&](size_t, const std::string& value) { return value == "\"" + std::string(headline) + "\""; });
        eachKeepsItsCity();
    }

    // Typed after the end of the joined cities: the files get "xyz", no part of the joined text.
    window->click(metadata().valueField("City")["frame"]);
    window->key("End");
    metadata().type("xyz");
    EXPECT_EQ(metadata().valueField("City")["text"], "xyz");
    metadata().save();
    waitForFiles("IPTC:City", [](size_t, const std::string& value) { return value == "\"xyz\""; });
    waitForFiles("XMP-photoshop:City", [](size_t, const std::string& value) { return value == "\"xyz\""; });
}

// Every field marked and saved over files whose creators, ratings, copyrights, keywords and
// dates differ, and a property the pane never shows: each file keeps every value it held. A
// city typed and saved, then the typing undone: no text the pane showed before goes to a file.
TEST_F(ManyFilesEdit, MarksAndAnUndoAfterASaveKeepEachFilesOwnValues)
{
    const std::vector<std::vector<std::string>> more {
        { "-XMP-xmp:Rating=2", "-XMP-dc:Creator=J\xc3\xb8rgen \xc3\x85s", "-IPTC:By-line=J\xc3\xb8rgen \xc3\x85s" },
        { "-XMP-photoshop:Urgency=6", "-XMP-xmp:Rating=4" },
        { "-XMP-dc:Creator=Zo\xc3\xab M\xc3\xbcller", "-XMP-dc:Subject=Close-up", "-XMP-dc:Subject=Colors" },
        {},
        { "-XMP-xmp:Rating=5", "-XMP-dc:Rights=\xc2\xa9 2026 J\xc3\xb8rgen \xc3\x85s" },
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (more[i].empty())
            continue;
        std::vector<std::string> command { "exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8",
            "-IPTC:CodedCharacterSet=UTF8" };
        command.insert(command.end(), more[i].begin(), more[i].end());
        command.push_back(files[i].string());
        runFixtureTool(command);
    }
    std::vector<std::map<std::string, std::string>> before;
    for (const auto& file : files)
        before.push_back(readFileTags(file));
    start();
    metadata().showIPTC();
    selectAll();
    program->waitUntil([&] { return metadata().valueField("City")["text"] == "Oslo <Multiple Values>"; },
        "the city of one file among five, not " + metadata().valueField("City").dump());
    auto onlyChanged = [&](const std::set<std::string>& typed) {
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].filename());
            auto after = readFileTags(files[i]);
            for (const std::string& tag : changedTags(before[i], after)) {
                bool bookkeeping = tag.starts_with("File:") || tag.starts_with("XMP-x:") || tag == "Photoshop:IPTCDigest"
                    || tag == "IPTC:CodedCharacterSet" || tag == "IPTC:ApplicationRecordVersion";
                EXPECT_TRUE(typed.contains(tag) || bookkeeping) << tag << ": " << before[i][tag] << " -> " << after[tag];
            }
        }
    };

    // Every field marked, saved; a headline typed and saved after it shows that the save went through.
    window->click(metadata().buttonTagged(1011)["frame"]);
    metadata().save();
    window->click(metadata().valueField("Headline")["frame"]);
    metadata().type("One");
    metadata().save();
    waitForFiles("IPTC:Headline", [](size_t, const std::string& value) { return value == "\"One\""; });
    onlyChanged({ "IPTC:Headline", "XMP-photoshop:Headline" });

    // A city typed over the joined ones and saved with Return, then the typing undone.
    window->click(metadata().valueField("City")["frame"]);
    metadata().type("Bergen");
    window->key("Return");
    waitForFiles("IPTC:City", [](size_t, const std::string& value) { return value == "\"Bergen\""; });
    // The typing's step ended with the save: undone, it would bring back the joined cities.
    json edit = window->openMenu("Edit");
    for (const json& item : edit["items"])
        EXPECT_NE(item.value("title", ""), "Undo Text Changes") << edit.dump();
    window->closeMenu("Edit");
    EXPECT_EQ(metadata().valueField("City")["text"], "Bergen");
    EXPECT_FALSE(metadata().buttonCaptioned("Save")) << "nothing to save";
    onlyChanged({ "IPTC:Headline", "XMP-photoshop:Headline", "IPTC:City", "XMP-photoshop:City" });
}

// A quick search typed and cleared leaves nothing selected: the pane takes no typing then.
TEST_F(ManyFilesEdit, WithNothingSelectedThePaneTakesNoTyping)
{
    start();
    metadata().showIPTC();
    selectAll();
    program->waitUntil([&] { return metadata().valueField("City")["text"] == "Oslo <Multiple Values>"; }, "the selection's city");
    window->click(panels->quickSearchField()["frame"]);
    metadata().type("nothing is named so");
    program->waitUntil([&] { return panels->gridNames().empty(); }, "no file found");
    window->key("a", { "ctrl" });
    window->key("BackSpace");
    program->waitUntil([&] { return panels->gridNames().size() == files.size(); }, "every file again");
    program->waitUntil([&] { return metadata().valueField("City")["text"] == ""; }, "the pane of no selection");

    window->click(metadata().valueField("Headline")["frame"]);
    metadata().type("Lost");
    program->waitForTicks(5);
    EXPECT_EQ(metadata().valueField("Headline")["text"], "");
    EXPECT_FALSE(metadata().buttonCaptioned("Save"));
}

// Two of five files refuse the headline: the write's report and then the quit say which and why.
TEST_F(ManyFilesEdit, EditsTheFilesRefusedAreReportedWithWhyAndAgainAtQuit)
{
    REQUIRE_PREREQUISITE(haveProgram("chattr"), "chattr");
    ImmutableFiles locked;
    if (!locked.make({ files[1], files[3] }))
        GTEST_SKIP() << "files cannot be made immutable here (chattr +i needs root and a file system that has the flag)";
    const std::string why = "The system did not allow it (permission denied)";
    start();
    metadata().showIPTC();
    selectAll();
    window->click(metadata().valueField("Headline")["frame"]);
    metadata().type("Quay");
    metadata().save();

    std::vector<std::string> rows = JobReport(*program, *window, *panels).rows();
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected;
    for (size_t i : { 1, 3 })
        expected.push_back(files[i].filename().string() + ": " + why + "      (" + files[i].string() + " )");
    EXPECT_EQ(rows, expected);
    waitForFiles("IPTC:Headline", [](size_t i, const std::string& value) {
        return i == 1 || i == 3 ? value.empty() : value == "\"Quay\"";
    });

    window->key("q", { "ctrl" });
    json warning;
    program->waitUntil([&] {
        for (const json& dialog : MainWindow::shownDialogs(window->views()))
            for (const std::string& text : PanelFit::captions(dialog))
                if (text.find("could not be written into them") != std::string::npos)
                    warning = dialog;
        return !warning.is_null();
    }, "the quit's warning of the edits not written");
    std::string text;
    for (const std::string& caption : PanelFit::captions(warning))
        text += caption;
    for (size_t i : { 1, 3 })
        EXPECT_NE(text.find(files[i].string() + ": " + why), std::string::npos) << text;
    EXPECT_EQ(text.find(files[0].string()), std::string::npos) << text;
}

// Twelve files of six kinds, each tagged its own way: seven cities, keywords in the IPTC block
// only, in the packet only or in both (one held by the IPTC block alone ending a hierarchy the
// packet keeps), a camera's maker-note rating, a movie and a sound whose metadata lies in their
// sidecars.
class MixedFilesEdit : public ManyFilesEdit {
protected:
    void SetUp() override
    {
        photos = home.path() / "Mixed";
        std::filesystem::create_directories(photos);
        const std::vector<std::pair<std::string, std::vector<std::string>>> kinds {
            { "quay.jpg", { "-IPTC:City=Oslo", "-XMP-photoshop:City=Oslo", "-IPTC:Keywords=sea", "-XMP-dc:Subject=sea",
                              "-IPTC:Caption-Abstract=Quay", "-XMP-dc:Description=Quay", "-Photoshop:IPTCDigest=new" } },
            { "dune.jpg", { "-IPTC:City=Bergen", "-IPTC:Keywords=sea", "-IPTC:Keywords=boat", "-IPTC:Caption-Abstract=D\xc3\xbcne" } },
            { "fjord.jpg", { "-XMP-photoshop:City=Kiel", "-XMP-dc:Subject=sea", "-XMP-dc:Subject=fjord",
                               "-XMP-lr:HierarchicalSubject=Nature|sea", "-XMP-lr:HierarchicalSubject=Nature|fjord",
                               "-XMP-dc:Description=Fjord" } },
            { "pier.jpeg", { "-IPTC:City=Lund", "-XMP-photoshop:City=Lund", "-IPTC:Caption-Abstract=Pier",
                               "-XMP-dc:Description=Pier" } },
            { "camera.jpg", { "-IPTC:City=Oslo", "-XMP-photoshop:City=Oslo", "-IPTC:Keywords=boat", "-XMP-xmp:Rating=3" } },
            { "drawing.png", { "-XMP-photoshop:City=Malm\xc3\xb6", "-XMP-dc:Subject=sea", "-XMP-dc:Description=Sketch" } },
            { "plain.png", {} },
            { "scan.tif", { "-IPTC:City=Turku", "-XMP-photoshop:City=Turku", "-IPTC:Keywords=sea", "-XMP-dc:Subject=map",
                              "-XMP-lr:HierarchicalSubject=Places|Coast|sea", "-XMP-lr:HierarchicalSubject=sea|Harbour" } },
            { "map.tif", { "-XMP-photoshop:City=Aarhus", "-IPTC:Caption-Abstract=Map" } },
            { "clip.mp4", { "-XMP-photoshop:City=Bergen", "-XMP-dc:Subject=sea", "-XMP-dc:Subject=boat" } },
            { "voice.wav", { "-XMP-dc:Subject=sea", "-XMP-dc:Description=Voice" } },
            { "night.jpg", {} },
        };
        for (const auto& [name, tags] : kinds) {
            std::filesystem::path file = photos / name;
            std::filesystem::path holder = file;
            std::vector<std::string> command { "exiftool", "-q", "-overwrite_original" };
            if (file.extension() == ".mp4" || file.extension() == ".wav") {
                const char* source = file.extension() == ".mp4" ? "testsrc=size=160x120:rate=10" : "sine=frequency=440";
                runFixtureTool({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", source, "-t", "1", file.string() });
                holder.replace_extension(".xmp");
                command.insert(command.end(), { "-o", holder.string() });
            } else {
                runFixtureTool({ "convert", "-size", "60x40", "xc:rgb(" + std::to_string(files.size() * 20) + ",120,90)",
                    file.string() });
            }
            if (name == "camera.jpg")
                for (const std::string& tag : sonyMakerNoteRating(home.path() / "sony-maker-note.bin"))
                    command.push_back(tag);
            command.insert(command.end(), tags.begin(), tags.end());
            command.push_back(file.string());
            if (!tags.empty())
                runFixtureTool(command);
            files.push_back(file);
            holders.push_back(holder);
        }
    }
    // Until every file holding metadata passes `done`.
    void waitForHolders(const std::function<bool(const FileTagValues&)>& done, const std::string& what)
    {
        program->waitUntil([&] {
            for (const FileTagValues& tags : readFileTagStructures(holders))
                if (!done(tags))
                    return false;
            return true;
        }, what);
    }
    // The files that hold the metadata: each sidecar in place of its medium.
    std::vector<std::filesystem::path> holders;
};

// What the scenario types: a city that is not ASCII over the field of several cities, a headline.
const std::string typedCity = "G\xc3\xb6teborg";
const std::string typedHeadline = "Harbour days";

bool holdsIPTC(const std::filesystem::path& file)
{
    return file.extension() == ".jpg" || file.extension() == ".jpeg" || file.extension() == ".tif";
}

// What the edits make of a file's tags as read before them: each typed field in every form the
// file holds, the keyword added to and the one removed from each keyword list, and the record
// version that opens an IIM block the file did not have.
FileTagValues editedTags(FileTagValues tags, bool iptc)
{
    const std::vector<std::pair<std::string, std::string>> typed { { "City", typedCity }, { "Headline", typedHeadline } };
    const std::set<std::string> added { "World", "Europe" };
    const std::string removed = "sea";
    if (iptc && !std::any_of(tags.begin(), tags.end(), [](const auto& tag) { return tag.first.starts_with("IPTC:"); }))
        tags["IPTC:ApplicationRecordVersion"] = "2";
    // The city typed is not ASCII: the block says that its texts are UTF-8.
    if (iptc)
        tags["IPTC:CodedCharacterSet"] = "\"UTF8\"";
    for (const auto& [field, value] : typed) {
        tags["XMP-photoshop:" + field] = json(value).dump();
        if (iptc)
            tags["IPTC:" + field] = json(value).dump();
    }
    for (const char* list : { "IPTC:Keywords", "XMP-dc:Subject" }) {
        if (list == std::string("IPTC:Keywords") && !iptc)
            continue;
        std::set<std::string> words = wordsOf(tags, list);
        words.erase(removed);
        words.insert(added.begin(), added.end());
        tags[list] = json(words).dump();
    }
    if (tags.contains("XMP-lr:HierarchicalSubject")) {
        json kept = json::array();
        for (const std::string& path : wordsOf(tags, "XMP-lr:HierarchicalSubject"))
            if (!path.ends_with("|" + removed))
                kept.push_back(path);
        tags["XMP-lr:HierarchicalSubject"] = kept.dump();
    }
    return tags;
}

// Keyword lists as sets: the order of a list's words is not the edit's to keep.
FileTagValues keywordListsAsSets(FileTagValues tags)
{
    for (const char* list : { "IPTC:Keywords", "XMP-dc:Subject", "XMP-lr:HierarchicalSubject" })
        if (tags.contains(list))
            tags[list] = json(wordsOf(tags, list)).dump();
    return tags;
}

// A field showing several values is typed over, another marked and one more typed; a keyword is
// added and another removed in the Keywords pane. Every tag of every file is read with exiftool
// before and after: the files differ by what was typed only, and no stand-in text or cities
// joined into one value went into any of them.
TEST_F(MixedFilesEdit, EveryFileOfEveryKindChangesOnlyByWhatWasTyped)
{
    std::vector<std::filesystem::path> read = files;
    for (const auto& holder : holders)
        if (holder.extension() == ".xmp")
            read.push_back(holder);
    std::vector<FileTagValues> before = readFileTagStructures(read);
    ProgramSession::start();
    importAndSelectAll(photos, files.size());
    metadata().showIPTC();
    program->waitUntil([&] { return metadata().valueField("City")["text"].get<std::string>().ends_with(" <Multiple Values>"); },
        "the cities of twelve files");
    window->click(metadata().valueField("City")["frame"]);
    metadata().type(typedCity);
    window->click(metadata().markButtonOf("Caption")["frame"]);
    window->click(metadata().valueField("Headline")["frame"]);
    metadata().type(typedHeadline);
    metadata().save();
    waitForHolders([](const FileTagValues& tags) {
        return tags.contains("XMP-photoshop:Headline") && tags.at("XMP-photoshop:Headline") == json(typedHeadline).dump();
    }, "the headline in every file");
    EXPECT_EQ(metadata().valueField("City")["text"], typedCity) << "one city now, the one typed";
    EXPECT_EQ(itemNamed("camera")["rate"], 3) << "the XMP rating, not the maker note's";

    KeywordsPane keywords(*program, *window, *panels);
    keywords.show();
    keywords.dropKeyword("Europe");
    program->waitUntil([&] { return keywords.keywordRows().contains("Europe"); }, "Europe among the keywords");
    keywords.removeKeyword("sea");
    waitForHolders([](const FileTagValues& tags) {
        std::set<std::string> words = wordsOf(tags, "XMP-dc:Subject");
        return words.contains("Europe") && !words.contains("sea");
    }, "Europe in, sea out of every file");
    // Renewed by every edit of the block it sums up; a stale one would show as exiftool's warning.
    const std::set<std::string> renewed { "Photoshop:IPTCDigest" };
    std::vector<FileTagValues> after = readFileTagStructures(read);
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(read[i].filename());
        bool medium = read[i].extension() == ".mp4" || read[i].extension() == ".wav";
        FileTagValues expected = keywordListsAsSets(medium ? before[i] : editedTags(before[i], holdsIPTC(read[i])));
        FileTagValues found = keywordListsAsSets(after[i]);
        for (const std::string& tag : changedTags(expected, found))
            if (!renewed.contains(tag) || !found.contains(tag))
                ADD_FAILURE() << tag << ": " << (before[i].contains(tag) ? before[i][tag] : "none") << " became "
                              << (found.contains(tag) ? found[tag] : "none") << ", not "
                              << (expected.contains(tag) ? expected[tag] : "none");
        for (const auto& [tag, value] : after[i])
            EXPECT_TRUE(value.find("Multiple Values") == std::string::npos && value.find("; ") == std::string::npos)
                << tag << " " << value;
    }
}

} // namespace
