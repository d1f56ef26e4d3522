// A step given to files whose records were not read yet (keywords, a rating) reached the files,
// then was undone, and the program was killed before the undo reached any of them: at the next
// start the undo comes back and every file gets back what its own blocks held before the step,
// read back with exiftool. The earlier run is a process of its own, killed, so that nothing it
// noted in memory reaches the next start.

#include "media/EditsJournalReplay.h"
#include "media/MediaServer.h"
#include "metadata/EditsJournal.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEdit.h"
#include "metadata/XMPManager.h"
#include "metadata/ExifToolTags.h"
#include "platform/TemporaryFolder.h"
#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

const char* const iptcTag = "IPTC:Keywords";
const char* const subjectTag = "XMP-dc:Subject";
const char* const ratingTag = "XMP-xmp:Rating";
const char* const exifRatingTag = "IFD0:Rating";
const char* const exifPercentTag = "IFD0:RatingPercent";

// What exiftool reads of a file's keyword blocks and rating: each tag's words, a rating as one.
using Tags = std::map<std::string, std::set<std::string>>;

std::map<std::string, Tags> tagsOfFiles(const std::vector<fs::path>& files)
{
    const char* const read[] = { iptcTag, subjectTag, ratingTag, exifRatingTag, exifPercentTag };
    std::string command = "exiftool -q -j -G1";
    for (const char* tag : read)
        command += std::string(" -") + tag;
    for (const fs::path& file : files)
        command += " '" + file.string() + "'";
    std::map<std::string, Tags> tagsRead;
    for (const auto& file : nlohmann::json::parse(output(command))) {
        Tags& tags = tagsRead[fs::path(file["SourceFile"].get<std::string>()).filename().string()];
        for (const char* tag : read) {
            if (!file.contains(tag))
                continue;
            const auto& value = file[tag];
            for (const auto& word : value.is_array() ? value : nlohmann::json::array({ value }))
                tags[tag].insert(word.is_string() ? word.get<std::string>() : word.dump());
        }
    }
    return tagsRead;
}

std::string joined(const std::set<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ";") + word;
    return text;
}

// The file's record as the program reads it, of the file's tags: each keyword block's words, the rating.
MBMetadata* programRecordOf(Tags tags)
{
    auto* record = new MBMetadata;
    for (auto [tag, field] : { std::pair { iptcTag, StaticMetadata_IPTCKeywords }, { subjectTag, StaticMetadata_DCSUBJECT },
             { ratingTag, StaticMetadata_IPTCXapRating } })
        if (tags.count(tag))
            record->fields[field] = MBMetadata::stringToKey(String(joined(tags[tag]).c_str()));
    record->rebuildKeywordsFromTexts();
    return record;
}

MetadataFieldEdits keywordEdits(const KeywordListEdit& edit)
{
    return { { KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords), edit.text() },
        { KeywordListEdit::editFieldOf(StaticMetadata_DCSUBJECT), edit.text() } };
}

struct Picture {
    const char* name;
    std::vector<std::string> tagging;
};

struct Kind {
    const char* what;
    std::vector<Picture> pictures;
    // The edits of one file's step, under the file's mark, and of their undo.
    std::function<MetadataFieldEdits(const String& mark)> step;
    std::function<MetadataFieldEdits(const String& mark)> undo;
    // Whether a file's tags hold the step.
    std::function<bool(Tags& tags)> holdsStep;
};

const std::vector<Picture> keywordPictures {
    { "in-one-block.jpg", { "-IPTC:Keywords=base", "-IPTC:Keywords=sea", "-XMP-dc:Subject=base" } },
    { "in-no-block.jpg", { "-IPTC:Keywords=base", "-XMP-dc:Subject=base" } },
    { "in-both-blocks.jpg", { "-IPTC:Keywords=base", "-IPTC:Keywords=sea", "-XMP-dc:Subject=base", "-XMP-dc:Subject=sea" } },
};

const Kind wordAdded { "a word added", keywordPictures,
    [](const String& mark) { return keywordEdits({ { String("sea") }, {}, mark }); },
    [](const String& mark) { return keywordEdits({ {}, { String("sea") }, String(), mark }); },
    [](Tags& tags) { return tags[iptcTag].count("sea") && tags[subjectTag].count("sea"); } };

const Kind wordRemoved { "a word removed", keywordPictures,
    [](const String& mark) { return keywordEdits({ {}, { String("sea") }, mark }); },
    [](const String& mark) { return keywordEdits({ { String("sea") }, {}, String(), mark }); },
    [](Tags& tags) { return !tags[iptcTag].count("sea") && !tags[subjectTag].count("sea"); } };

const Kind rating { "a rating",
    { { "rated.jpg", { "-XMP-xmp:Rating=2", "-XMP-dc:Title=Kept" } }, { "unrated.jpg", { "-XMP-dc:Title=Kept" } },
        { "rated-by-others.jpg", { "-IFD0:Rating=2", "-IFD0:RatingPercent=25", "-XMP-dc:Title=Kept" } },
        { "rated-by-others.png", { "-IFD0:Rating=1", "-IFD0:RatingPercent=1" } } },
    [](const String& mark) { return MetadataFieldEdits { { RatingEdit::editField, RatingEdit { String("5"), mark }.text() } }; },
    [](const String& mark) {
        return MetadataFieldEdits { { RatingEdit::editField, RatingEdit { std::nullopt, String(), mark }.text() } };
    },
    [](Tags& tags) {
        return tags[ratingTag] == std::set<std::string> { "5" }
            && (!tags.count(exifRatingTag) || (tags[exifRatingTag] == std::set<std::string> { "5" } && tags[exifPercentTag] == std::set<std::string> { "99" }));
    } };

struct Row {
    const Kind* kind;
    // The step went onto the record read before its write, rather than to the file as an edit alone.
    bool throughRecord;
    // The step's command was still in the journal beside its undo.
    bool stepLeft;
    // The next start was killed too, before it wrote anything.
    bool killedAgainAtStart;

    std::string what() const
    {
        return std::string(kind->what) + (throughRecord ? ", through the record" : ", as an edit alone")
            + (stepLeft ? ", the step left" : "") + (killedAgainAtStart ? ", killed again at the start" : "");
    }
};

// Runs `earlierRun` in a process of its own, which kills itself at its end; false when it
// ended otherwise.
bool ranAndKilled(const std::function<void()>& earlierRun)
{
    pid_t child = ::fork();
    if (child == 0) {
        earlierRun();
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The step given, written into every file, and undone; the kill comes before the undo reaches any file.
void stepWrittenThenUndone(const Row& row, const std::vector<fs::path>& files, const String& commands)
{
    EditsJournal::open(commands);
    EditsJournal::Command step { MBMetadata::fileClockNow(), {} };
    EditsJournal::Command undo;
    for (const fs::path& file : files) {
        String mark = ValuesBeforeEdit::made()->mark();
        int urlID = int(step.edits.size()) + 1;
        step.edits.push_back({ urlID, String(file.c_str()), row.kind->step(mark) });
        undo.edits.push_back({ urlID, String(file.c_str()), row.kind->undo(mark) });
    }
    if (!EditsJournal::record(step))
        ::_exit(2);
    std::map<std::string, Tags> read = tagsOfFiles(files);
    for (const EditsJournal::Edit& edit : step.edits) {
        MBMetadata* record = MBMetadata::editsAlone(edit.values, step.madeAt);
        if (row.throughRecord)
            record = programRecordOf(read[fs::path(edit.path.asCString()).filename().string()])->withEdits(edit.values, step.madeAt);
        if (MetadataFileWriter::write(edit.path, *record, record->unwrittenFields).where != MetadataWriteResult::Where::File)
            ::_exit(3);
    }
    // Written into every file, the step is done and gone.
    if (!row.stepLeft)
        fs::remove(step.file.asCString());
    undo.madeAt = MBMetadata::fileClockNow();
    if (!EditsJournal::record(undo))
        ::_exit(4);
}

} // namespace

TEST(UndoLeftByAKilledRunTest, EachFileGetsBackWhatItsOwnBlocksHeldBeforeTheStep)
{
    REQUIRE_PREREQUISITE(haveProgram("exiftool") && haveProgram("convert"), "exiftool or ImageMagick's convert");
    XMPManager::init();
    const Row rows[] = {
        { &wordAdded, false, false, false },
        { &wordAdded, true, false, false },
        { &wordAdded, false, true, false },
        { &wordAdded, true, false, true },
        { &wordRemoved, false, false, false },
        { &wordRemoved, true, true, false },
        { &rating, false, false, false },
        { &rating, true, false, false },
        { &rating, false, true, true },
    };
    // Each kind's pictures made once, copied for each row.
    TemporaryFolder made;
    std::map<const Kind*, std::map<std::string, Tags>> madeTags;
    for (const Kind* kind : { &wordAdded, &wordRemoved, &rating }) {
        std::vector<fs::path> pictures;
        for (const Picture& picture : kind->pictures) {
            pictures.push_back(made / picture.name);
            run("convert -size 40x30 'xc:rgb(20,90,160)' '" + pictures.back().string() + "'");
            std::string tagging = "exiftool -q -overwrite_original";
            for (const std::string& option : picture.tagging)
                tagging += " '" + option + "'";
            run(tagging + " '" + pictures.back().string() + "'");
        }
        madeTags[kind] = tagsOfFiles(pictures);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what());
        TemporaryFolder folder;
        const String commands((folder / "Commands").c_str());
        std::vector<fs::path> files;
        for (const Picture& picture : row.kind->pictures) {
            files.push_back(folder / picture.name);
            fs::copy_file(made / picture.name, files.back());
        }
        const std::map<std::string, Tags>& before = madeTags[row.kind];

        ASSERT_TRUE(ranAndKilled([&] { stepWrittenThenUndone(row, files, commands); }));
        for (auto& [name, tags] : tagsOfFiles(files))
            ASSERT_TRUE(row.kind->holdsStep(tags)) << name << " did not take the step";
        if (row.killedAgainAtStart)
            ASSERT_TRUE(ranAndKilled([&] { EditsJournal::open(commands); }));

        // The next start: no record read yet; each arrives as its file is read, and the undo
        // goes onto it before it goes to the writer.
        TemporaryFolder storeFolder;
        auto* store = new HeldBackStore(storeFolder.path());
        EditsJournal::open(commands);
        EditsJournalReplay::run();
        std::map<std::string, Tags> read = tagsOfFiles(files);
        for (const fs::path& file : files) {
            int urlID = MediaServer::server()->urlToID(String(file.c_str()), false);
            EXPECT_TRUE(store->replaceMetadataForURL(urlID, nullptr, programRecordOf(read[file.filename().string()])));
            MBMetadata* record = store->metadataForURL(urlID);
            ASSERT_NE(record, nullptr) << file;
            MetadataWriteResult result = MetadataFileWriter::write(String(file.c_str()), *record, record->unwrittenFields);
            EXPECT_NE(result.where, MetadataWriteResult::Where::Failed) << file << ": " << result.message;
            record->release();
        }
        EXPECT_EQ(tagsOfFiles(files), before);
        MBMetadataDatabase::cleanup();
        MediaServer::cleanup();
    }
}
