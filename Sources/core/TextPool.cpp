/*
 * Numbers distinct texts by their position in `m_texts`, with an index that finds a text's number
 * from its units. The index holds position plus one, so an id of 0 means the text is new.
 */
#include "core/TextPool.h"

namespace orvel {

int TextPool::indexOf(UnitSpan text)
{
    HashedTextIndex::Spot spot = m_index.spot(text);
    if (spot.id)
        return spot.id - 1;
    m_texts.push_back(String::exact(text.units, text.length));
    // The span must come from the stored copy, as the caller's units may not outlive the call.
    // Growth of `m_texts` moves the Strings but not their buffers.
    m_index.insertAt(spot, UnitSpan::of(m_texts.back()), int(m_texts.size()));
    return int(m_texts.size()) - 1;
}

void TextPool::indexesOf(std::vector<String>&& texts, std::vector<int>& numbers)
{
    numbers.resize(texts.size());
    auto textAt = [&](size_t index) { return UnitSpan::of(texts[index]); };
    m_index.lookAhead(texts.size(), textAt, nullptr, [&](size_t index, uint32_t hash) {
        UnitSpan text = textAt(index);
        HashedTextIndex::Spot spot = m_index.spot(text, hash);
        if (spot.id) {
            numbers[index] = spot.id - 1;
            return;
        }
        // The units move with the text: the index's span stays good.
        m_texts.push_back(std::move(texts[index]));
        m_index.insertAt(spot, text, int(m_texts.size()));
        numbers[index] = int(m_texts.size()) - 1;
    });
}

std::vector<String> TextPool::takeTexts()
{
    // The index refers to units that leave with the texts, so it is emptied too; numbering
    // restarts at 0.
    m_index = HashedTextIndex();
    std::vector<String> texts = std::move(m_texts);
    m_texts.clear();
    return texts;
}

int TextPool::find(const String& text) const { return m_index.find(UnitSpan::of(text)) - 1; }

} // namespace orvel
