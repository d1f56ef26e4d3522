#pragma once

#include "core/String.h"
#include "metadata/MetadataFields.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class MBMetadata;

// The edits of one command over many files (a rating given to a selection), on disk from
// before the metadata store takes the first of them until every file holds them. The store's
// shards save their records each on its own, so after a kill only this knows the command
// whole: the next start gives it back whole, never a part of it.
//
// Any thread.
class EditsJournal {
public:
    struct Edit {
        // This run's id of the file; 0 in a command read back from an earlier run.
        int urlID { 0 };
        String path;
        // Each field the command sets, with its text; a field without one is removed. An edit
        // of a keyword list (KeywordListEdit) is among them under its own id.
        MetadataFieldEdits values;
        // Read back from an earlier run: its file held the edit before that run ended.
        bool written { false };
    };
    struct Command {
        // When it was made, on the file system's clock (MBMetadata::fileClockNow).
        long long madeAt { 0 };
        std::vector<Edit> edits;
        // The command's file; empty until it is on disk.
        String file;
    };

    // The edit that made `after` of `before`: each field `after` holds unwritten with another
    // value than `before` has, or that it lacks. None when there is no such field.
    static std::optional<Edit> editBetween(int urlID, const String& path, const MBMetadata& before,
        const MBMetadata& after);

    // The folder of the commands, made when missing. Those an earlier run left there are kept
    // for takeLeft, with the notes of what the files held before each step they undo
    // (ValuesBeforeEditLog, in the same folder); the commands of this run are forgotten.
    static void open(const String& folder);
    // Puts the command on disk, before its records go to the store. False, nothing kept,
    // without a folder or when it could not be written.
    static bool record(Command& command);
    // The store's marks of the fields written into the file with these values: an edit the
    // file now holds is done, and a command whose edits are all done goes.
    static void written(int urlID, const MetadataFields& values);
    // Edits of keyword lists went onto the file's record, whose lists now hold the words of
    // `record`: a write of those words into the file holds the edits too.
    static void editsResolved(int urlID, const MetadataFieldEdits& edits, const MBMetadata& record);
    // The file's own later values won over the file's edits: they are done too.
    static void overtaken(int urlID);
    // The commands an earlier run left, oldest first; given once.
    static std::vector<Command> takeLeft();
    // A command given by takeLeft and recorded again for this run: its old file goes.
    static void forget(const Command& left);

    // The form on disk. A cut or damaged one decodes as nothing.
    static std::string encode(const Command& command);
    static std::optional<Command> decode(std::string_view bytes);

private:
    // The commands left in the folder; `stillUndone` receives the marks of the edits they undo.
    static void openCommands(const String& folder, std::set<std::string>& stillUndone);
};

} // namespace orvel
