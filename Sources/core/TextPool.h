#pragma once

#include "core/HashedTextIndex.h"
#include "core/String.h"

#include <vector>

namespace orvel {

// Distinct texts numbered from 0 in order of first use, each kept once at its own length and
// found by its hash. Texts are equal when their units are.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The text's number, given now when it has none.
    int indexOf(const String& text) { return indexOf(UnitSpan::of(text)); }
    // The same for units held elsewhere: a String is made only for a text that is new.
    int indexOf(UnitSpan text);
    // The numbers of many texts, given as indexOf would give them one after the other, the
    // pool keeping the new ones as they are. Each text is hashed a few texts before it is looked
    // up, so that the lookups' misses overlap.
    void indexesOf(std::vector<String>&& texts, std::vector<int>& numbers);
    // The text's number; -1 when it has none.
    int find(const String& text) const;
    const std::vector<String>& texts() const { return m_texts; }
    // The texts in number order, taken out: the pool is empty after.
    std::vector<String> takeTexts();
    // Room for `count` texts without growing.
    void reserve(size_t count)
    {
        m_texts.reserve(count);
        m_index.reserve(count);
    }

private:
    std::vector<String> m_texts;
    // Ids are numbers + 1. The texts' buffers stay where they are as the list grows.
    HashedTextIndex m_index;
};

} // namespace orvel
