#pragma once

#include "core/Object.h"
#include "core/RetainedHandle.h"
#include "core/String.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// What each keyword list of one file held just before one edit of its words (KeywordListEdit)
// went onto it, found by the edit's mark. The first to take the edit tells it: the file's
// record as it arrives, or the writer as it reads the file. An undo of the edit given before
// either goes by it, so that each list gets back its own words whenever the undo reaches it.
// Any thread.
class KeywordListsBefore : public Object {
public:
    // A new one under a mark of its own, found by the mark for the rest of the run.
    static RetainedHandle<KeywordListsBefore> made();
    // The one of the mark; made when the run has none yet (a command given back at a start).
    static RetainedHandle<KeywordListsBefore> ofMark(const String& mark);

    const String& mark() const { return m_mark; }
    // Kept once per list: only the first to take the edit saw what the list held.
    void note(int list, const std::vector<String>& words);
    // The list's words before the edit; none while nothing took the edit.
    std::optional<std::vector<String>> held(int list) const;

private:
    explicit KeywordListsBefore(const String& mark)
        : m_mark(mark)
    {
    }

    const String m_mark;
    mutable std::mutex m_lock;
    std::map<int, std::vector<String>> m_lists;
};

} // namespace orvel
