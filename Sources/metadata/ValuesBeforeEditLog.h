#pragma once

#include "core/String.h"
#include "metadata/ValuesBeforeEdit.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// The notes of what a record and a file held before a marked edit (ValuesBeforeEdit), on disk
// beside the edits journal: an undo that a killed run left in the journal comes back at the
// next start with the notes it is resolved by, which that run's memory took with it. One file,
// each note appended as it is taken, so that a kill keeps every note taken before it; the
// writer has them on the disk before a file takes its edit (`sync`). Any thread.
class ValuesBeforeEditLog {
public:
    struct Note {
        String mark;
        ValuesBeforeEdit::Holder holder { ValuesBeforeEdit::Holder::Record };
        int list { 0 };
        std::vector<String> words;

        bool operator==(const Note&) const = default;
    };

    static constexpr const char* fileName = "values-before-edits.notes";

    // The log in `folder`, the journal's. Of the notes an earlier run left there, those under
    // the marks in `stillUndone` (the edits that the undos the journal gives back undo) go to
    // their ValuesBeforeEdit and stay in the log; the others go, as their steps can no longer
    // be undone. A holder that took no note of a list gets the other's: the record read again
    // at a start holds what its file holds.
    static void open(const String& folder, const std::set<std::string>& stillUndone);
    // Appends the note unless the log holds it already; nothing while no log is open. A note
    // that cannot be written leaves the undo to this run's memory.
    static void keep(const Note& note);
    // The undos of these marks reached their files: their notes are no longer needed.
    static void drop(const std::set<std::string>& marks);
    // Returns once every note appended is on the disk.
    static void sync();
    // Closes the log; the file stays for the next open.
    static void close();

    // The form on disk: a header, then the notes, each framed and checked on its own, so that
    // a damaged or cut note reads as none and every other one still reads.
    static std::string header();
    static std::string encode(const Note& note);
    static std::vector<Note> decode(std::string_view bytes);
};

} // namespace orvel
