#include "metadata/ValuesBeforeEdit.h"

#include "metadata/MBMetadata.h"
#include "metadata/ValuesBeforeEditLog.h"

#include <atomic>
#include <string>
#include <unistd.h>

namespace orvel {

namespace {

struct Marks {
    std::mutex lock;
    // Kept for the run: an undo may come long after its edit.
    std::map<std::string, ValuesBeforeEdit*> byMark;
};

Marks& marks()
{
    static Marks* kept = new Marks;
    return *kept;
}

// Unique beyond the run too: a command given back at a start keeps the marks it was made with.
String newMark()
{
    static std::atomic<unsigned long long> made { 0 };
    return String((std::to_string(MBMetadata::fileClockNow()) + '.' + std::to_string(::getpid()) + '.'
        + std::to_string(++made)).c_str());
}

} // namespace

RetainedHandle<ValuesBeforeEdit> ValuesBeforeEdit::made()
{
    return ofMark(newMark());
}

RetainedHandle<ValuesBeforeEdit> ValuesBeforeEdit::ofMark(const String& mark)
{
    Marks& kept = marks();
    std::lock_guard hold(kept.lock);
    ValuesBeforeEdit*& entry = kept.byMark[mark.asCString()];
    if (!entry) {
        entry = new ValuesBeforeEdit(mark);
        entry->retain();
    }
    return RetainedHandle<ValuesBeforeEdit>(entry);
}

void ValuesBeforeEdit::note(Holder holder, int list, const std::vector<String>& words)
{
    std::vector<String> first;
    {
        std::lock_guard hold(m_lock);
        first = m_lists.try_emplace({ holder, list }, words).first->second;
    }
    // On disk too, and again once the log dropped it: a step redone after its undo reached the
    // files may be undone once more.
    ValuesBeforeEditLog::keep({ m_mark, holder, list, std::move(first) });
}

std::optional<std::vector<String>> ValuesBeforeEdit::held(Holder holder, int list) const
{
    std::lock_guard hold(m_lock);
    auto found = m_lists.find({ holder, list });
    if (found == m_lists.end())
        return std::nullopt;
    return found->second;
}

void ValuesBeforeEdit::recordTakesFileNotes()
{
    std::vector<std::pair<int, std::vector<String>>> taken;
    {
        std::lock_guard hold(m_lock);
        for (const auto& [key, words] : m_lists)
            if (key.first == Holder::File && !m_lists.contains({ Holder::Record, key.second }))
                taken.emplace_back(key.second, words);
        for (const auto& [list, words] : taken)
            m_lists.emplace(std::pair { Holder::Record, list }, words);
    }
    for (auto& [list, words] : taken)
        ValuesBeforeEditLog::keep({ m_mark, Holder::Record, list, std::move(words) });
}

} // namespace orvel
