#include "metadata/EditsJournal.h"

#include "core/FileSystemPath.h"
#include "core/SafeFileWriter.h"
#include "metadata/EditFields.h"
#include "metadata/JournalBytes.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEditLog.h"
#include "platform/linux/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace orvel {

namespace {

using JournalBytes::putNumber;
using JournalBytes::putText;
using JournalBytes::Reader;

constexpr char magic[4] = { 'Q', 'F', 'E', 'J' };
constexpr uint32_t formatVersion = 1;
constexpr char endMark[4] = { 'J', 'E', 'N', 'D' };
const char* const extension = ".edits";
// Beside a command, the numbers of its edits that reached their files, four bytes each.
const char* const writtenLogSuffix = ".written";
// A command over the largest catalogue stays far below these.
constexpr uint32_t mostEdits = 10000000;
constexpr uint32_t mostFieldsPerEdit = 4096;
constexpr long long largestFile = 1LL << 30;

bool readWhole(const String& path, std::string& bytes) { return JournalBytes::readWhole(path, largestFile, bytes); }

// A command of this run by the marks it waits for: per file, the store key of each field.
struct Waiting {
    String file;
    std::map<int, std::map<int, long long>> fieldsByID;
    // Every file the command edits: a replay gives it back whole.
    std::set<int> touched;
    // Each file's edit in the command.
    std::map<int, uint32_t> editIndexByID;
    // Per file, the words that an edit of a keyword list (by its id) gave the file's record:
    // the list's key once the record took it.
    std::map<int, std::map<int, long long>> resolvedLists;
    // The marks of the edits this command undoes, whose notes it is resolved by.
    std::set<std::string> undone;
};

// The marks of the edits that the command's edits undo.
std::set<std::string> marksUndoneBy(const EditsJournal::Command& command)
{
    std::set<std::string> marks;
    for (const EditsJournal::Edit& edit : command.edits)
        for (const auto& [field, value] : edit.values)
            if (String mark = value ? EditFields::undoneMarkOf(field, *value) : String(); !mark.isEmpty())
                marks.insert(mark.asCString());
    return marks;
}

String writtenLogOf(const String& commandFile) { return String(commandFile, String(writtenLogSuffix)); }

// The file's edit reached it: noted beside the command, so that the next start tells only of
// the files still to write.
void noteEditWritten(const Waiting& command, int urlID)
{
    auto index = command.editIndexByID.find(urlID);
    if (index == command.editIndexByID.end())
        return;
    int out = ::open(stringToPOSIX(writtenLogOf(command.file)).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    uint8_t bytes[4];
    for (int at = 0; at < 4; ++at)
        bytes[at] = uint8_t(index->second >> (8 * at));
    // A cut note is read as none: the file is told of once more.
    [[maybe_unused]] ssize_t written = ::write(out, bytes, sizeof bytes);
    ::close(out);
}

// The edits that an earlier run's note says reached their files.
void takeWrittenLog(EditsJournal::Command& command)
{
    // Each edit is noted once at most: a longer note is no note of this command's.
    std::string bytes;
    if (!JournalBytes::readWhole(writtenLogOf(command.file), 4LL * (long long)command.edits.size(), bytes))
        return;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t index = 0;
        for (int byte = 0; byte < 4; ++byte)
            index |= uint32_t(uint8_t(bytes[at + size_t(byte)])) << (8 * byte);
        if (index < command.edits.size())
            command.edits[index].written = true;
    }
}

void eraseCommandFiles(const String& commandFile)
{
    File::erase(commandFile);
    String log = writtenLogOf(commandFile);
    if (File::exists(log))
        File::erase(log);
}

// Whether the command's wait for `field` of the file is met by the file holding `key` there.
bool heldBy(const Waiting& command, int urlID, int waitedField, long long waitedKey, int field, long long key)
{
    if (waitedField == field)
        return waitedKey == key;
    if (EditFields::fieldOf(waitedField) != field)
        return false;
    auto lists = command.resolvedLists.find(urlID);
    if (lists == command.resolvedLists.end())
        return false;
    auto resolved = lists->second.find(waitedField);
    return resolved != lists->second.end() && resolved->second == key;
}

struct Journal {
    std::mutex lock;
    String folder;
    uint64_t made { 0 };
    std::vector<Waiting> waiting;
    std::vector<EditsJournal::Command> left;
};

Journal& journal()
{
    static Journal* kept = new Journal;
    return *kept;
}

// Names sort as the commands were made: the time, then the order within the run.
String fileNameFor(long long madeAt, uint64_t order)
{
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%08llx%s", (unsigned long long)madeAt, (unsigned long long)order, extension);
    return String(name);
}

// Under the journal's lock.
// A done command stays while an older one kept on disk edits one of its files: a replay gives
// the older one back whole, and the newer one must follow it there, or the file would get the
// older value.
void dropDone(Journal& kept)
{
    std::set<int> editedByOlder;
    for (auto command = kept.waiting.begin(); command != kept.waiting.end();) {
        bool follows = std::any_of(command->touched.begin(), command->touched.end(),
            [&](int urlID) { return editedByOlder.count(urlID) != 0; });
        if (!command->fieldsByID.empty() || follows) {
            editedByOlder.insert(command->touched.begin(), command->touched.end());
            ++command;
            continue;
        }
        eraseCommandFiles(command->file);
        ValuesBeforeEditLog::drop(command->undone);
        command = kept.waiting.erase(command);
    }
}

} // namespace

void EditsJournal::open(const String& folder)
{
    std::set<std::string> stillUndone;
    openCommands(folder, stillUndone);
    // The notes of what the files held before the steps these undos undo come back with them.
    ValuesBeforeEditLog::open(folder, stillUndone);
}

void EditsJournal::openCommands(const String& folder, std::set<std::string>& stillUndone)
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    kept.folder = folder;
    kept.waiting.clear();
    kept.left.clear();
    if (!File::dirExists(folder))
        File::makeDir(folder);
    std::vector<String> names;
    File::folderItems(folder, names);
    std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return a.asCString() < b.asCString(); });
    for (const String& name : names) {
        if (!name.endsWith(String(extension)) || name.asCString().starts_with('.'))
            continue;
        String path = folder;
        path.appendPathComponent(name);
        std::string bytes;
        std::optional<Command> command = readWhole(path, bytes) ? decode(bytes) : std::nullopt;
        if (!command) {
            // Written aside and moved into place: a damaged one is no command of ours.
            std::printf("the unwritten edits in %s cannot be read; they are left there\n", path.asCString().c_str());
            std::fflush(stdout);
            continue;
        }
        command->file = path;
        takeWrittenLog(*command);
        stillUndone.merge(marksUndoneBy(*command));
        kept.left.push_back(std::move(*command));
    }
}

std::optional<EditsJournal::Edit> EditsJournal::editBetween(int urlID, const String& path, const MBMetadata& before,
    const MBMetadata& after)
{
    Edit edit { urlID, path, {} };
    for (int field : after.unwrittenFields) {
        auto was = before.fields.find(field);
        auto is = after.fields.find(field);
        bool had = was != before.fields.end();
        bool has = is != after.fields.end();
        if (had == has && (!has || was->second == is->second))
            continue;
        edit.values[field] = has ? std::optional<String>(MBMetadata::keyToString(is->second)) : std::nullopt;
    }
    // A rating given, which the file's other ratings follow, also where the record held its
    // stars already.
    if (after.pendingRatingEdit && after.unwrittenFields.contains(StaticMetadata_IPTCXapRating)) {
        edit.values.erase(StaticMetadata_IPTCXapRating);
        edit.values[RatingEdit::editField] = MBMetadata::keyToString(after.pendingRatingEdit);
    }
    if (edit.values.empty())
        return std::nullopt;
    return edit;
}

bool EditsJournal::record(Command& command)
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    if (kept.folder.isEmpty() || command.edits.empty())
        return false;
    String path = kept.folder;
    path.appendPathComponent(fileNameFor(command.madeAt, kept.made++));
    std::string bytes = encode(command);
    SafeFileWriter writer(stringToPOSIX(path));
    // It need outlive the program only, not a power cut; a wait for the disk would hold the
    // user's command.
    writer.skipDiskSyncs();
    if (!writer.open() || !writer.write(bytes.data(), bytes.size()) || !writer.commit())
        return false;
    command.file = path;
    Waiting entry { path, { }, { }, { }, { }, marksUndoneBy(command) };
    for (const Edit& edit : command.edits) {
        entry.touched.insert(edit.urlID);
        entry.editIndexByID.emplace(edit.urlID, uint32_t(&edit - command.edits.data()));
        std::map<int, long long>& fields = entry.fieldsByID[edit.urlID];
        for (const auto& [field, value] : edit.values)
            fields[field] = value ? MBMetadata::stringToKey(*value) : 0;
    }
    kept.waiting.push_back(std::move(entry));
    return true;
}

void EditsJournal::written(int urlID, const MetadataFields& values)
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    for (const auto& value : values) {
        // Named apart: a lambda cannot take a structured binding in every compiler.
        const int field = value.first;
        const auto key = value.second;
        // The newest command whose value the file now holds is done with the field, and so is
        // every older one, whose value it replaced: a replay must not bring those back. A later
        // command's value is not this one's: it waits for its own write.
        auto holder = std::find_if(kept.waiting.rbegin(), kept.waiting.rend(), [&](const Waiting& command) {
            auto file = command.fieldsByID.find(urlID);
            if (file == command.fieldsByID.end())
                return false;
            return std::any_of(file->second.begin(), file->second.end(),
                [&](const auto& waited) { return heldBy(command, urlID, waited.first, waited.second, field, key); });
        });
        for (auto command = holder; command != kept.waiting.rend(); ++command) {
            auto file = command->fieldsByID.find(urlID);
            if (file == command->fieldsByID.end())
                continue;
            std::erase_if(file->second, [&](const auto& waited) {
                return waited.first == field || EditFields::fieldOf(waited.first) == field;
            });
            if (file->second.empty()) {
                command->fieldsByID.erase(file);
                noteEditWritten(*command, urlID);
            }
        }
    }
    dropDone(kept);
}

void EditsJournal::editsResolved(int urlID, const MetadataFieldEdits& edits, const MBMetadata& record)
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    for (const auto& [field, value] : edits) {
        int list = EditFields::fieldOf(field);
        if (!list)
            continue;
        auto held = record.fields.find(list);
        long long words = held == record.fields.end() ? 0 : held->second;
        for (Waiting& command : kept.waiting) {
            auto file = command.fieldsByID.find(urlID);
            if (file != command.fieldsByID.end() && file->second.contains(field))
                command.resolvedLists[urlID][field] = words;
        }
    }
}

void EditsJournal::overtaken(int urlID)
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    for (Waiting& command : kept.waiting)
        if (command.fieldsByID.erase(urlID))
            noteEditWritten(command, urlID);
    dropDone(kept);
}

std::vector<EditsJournal::Command> EditsJournal::takeLeft()
{
    Journal& kept = journal();
    std::lock_guard hold(kept.lock);
    std::vector<Command> left;
    left.swap(kept.left);
    return left;
}

void EditsJournal::forget(const Command& left)
{
    if (!left.file.isEmpty())
        eraseCommandFiles(left.file);
}

std::string EditsJournal::encode(const Command& command)
{
    std::string out(magic, sizeof magic);
    putNumber(out, formatVersion, 4);
    putNumber(out, uint64_t(command.madeAt), 8);
    putNumber(out, command.edits.size(), 4);
    for (const Edit& edit : command.edits) {
        putText(out, edit.path);
        putNumber(out, edit.values.size(), 4);
        for (const auto& [field, value] : edit.values) {
            putNumber(out, uint32_t(field), 4);
            out.push_back(value ? 1 : 0);
            if (value)
                putText(out, *value);
        }
    }
    out.append(endMark, sizeof endMark);
    return out;
}

std::optional<EditsJournal::Command> EditsJournal::decode(std::string_view bytes)
{
    Reader in(bytes);
    uint64_t version = 0, madeAt = 0, count = 0;
    if (!in.mark(magic) || !in.number(version, 4) || version != formatVersion || !in.number(madeAt, 8)
        || !in.number(count, 4) || count > mostEdits)
        return std::nullopt;
    Command command;
    command.madeAt = (long long)madeAt;
    for (uint64_t index = 0; index < count; ++index) {
        Edit edit;
        uint64_t fields = 0;
        if (!in.text(edit.path) || !in.number(fields, 4) || fields > mostFieldsPerEdit)
            return std::nullopt;
        for (uint64_t fieldIndex = 0; fieldIndex < fields; ++fieldIndex) {
            uint64_t field = 0, present = 0;
            if (!in.number(field, 4) || !in.number(present, 1) || present > 1)
                return std::nullopt;
            std::optional<String> value;
            if (present) {
                value.emplace();
                if (!in.text(*value))
                    return std::nullopt;
            }
            edit.values[int(uint32_t(field))] = std::move(value);
        }
        command.edits.push_back(std::move(edit));
    }
    if (!in.mark(endMark) || in.left() != 0)
        return std::nullopt;
    return command;
}

} // namespace orvel
