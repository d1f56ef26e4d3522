#pragma once

#include "core/Object.h"
#include "core/RetainedHandle.h"
#include "core/String.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// What each keyword list of one file held of the words one marked edit of it touches, or its
// rating, just before the edit (KeywordListEdit, RatingEdit) went onto it, found by the edit's
// mark: in the file's record, told as the record takes the edit, and in the file's blocks,
// told as the writer reads the file. An undo of the edit given before either goes by it, so
// that each list gets back its own words whenever the undo reaches it. The record and the file
// each keep their own: a record that arrives without the file's words must not take them from
// the file, nor the file lose them by the record. Each note goes to the disk as well
// (ValuesBeforeEditLog), for an undo that a kill cuts off. Any thread.
class ValuesBeforeEdit : public Object {
public:
    enum class Holder { Record, File };

    // A new one under a mark of its own, found by the mark for the rest of the run.
    static RetainedHandle<ValuesBeforeEdit> made();
    // The one of the mark; made when the run has none yet (a command given back at a start).
    static RetainedHandle<ValuesBeforeEdit> ofMark(const String& mark);

    const String& mark() const { return m_mark; }
    // Kept once per holder and list: only the first take of the edit saw what the list held.
    void note(Holder holder, int list, const std::vector<String>& words);
    // The list's words before the edit, of those it touches; none while the holder did not take
    // the edit.
    std::optional<std::vector<String>> held(Holder holder, int list) const;
    // The record now holds the file's own values (read from the file, or what a write made of
    // them): for each list the file noted and the record did not, the record held what the
    // file did.
    void recordTakesFileNotes();

private:
    explicit ValuesBeforeEdit(const String& mark)
        : m_mark(mark)
    {
    }

    const String m_mark;
    mutable std::mutex m_lock;
    std::map<std::pair<Holder, int>, std::vector<String>> m_lists;
};

} // namespace orvel
