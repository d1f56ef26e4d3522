#include "core/TextPool.h"

#include <algorithm>

namespace orvel {

int TextPool::indexOf(UnitSpan text)
{
    HashedTextIndex::Spot spot = m_index.spot(text);
    if (spot.id)
        return spot.id - 1;
    m_texts.push_back(String::exact(text.units, text.length));
    m_index.insertAt(spot, UnitSpan::of(m_texts.back()), int(m_texts.size()));
    return int(m_texts.size()) - 1;
}

void TextPool::indexesOf(std::vector<String>&& texts, std::vector<int>& numbers)
{
    constexpr size_t ahead = 8;
    uint32_t hashes[ahead];
    numbers.resize(texts.size());
    for (size_t index = 0; index < std::min(ahead, texts.size()); ++index)
        hashes[index] = m_index.hashFetchingHome(UnitSpan::of(texts[index]));
    for (size_t index = 0; index < texts.size(); ++index) {
        UnitSpan text = UnitSpan::of(texts[index]);
        HashedTextIndex::Spot spot = m_index.spot(text, hashes[index % ahead]);
        if (index + ahead < texts.size())
            hashes[index % ahead] = m_index.hashFetchingHome(UnitSpan::of(texts[index + ahead]));
        if (spot.id) {
            numbers[index] = spot.id - 1;
            continue;
        }
        m_texts.push_back(std::move(texts[index]));
        m_index.insertAt(spot, text, int(m_texts.size()));
        numbers[index] = int(m_texts.size()) - 1;
    }
}

std::vector<String> TextPool::takeTexts()
{
    m_index = HashedTextIndex();
    std::vector<String> texts = std::move(m_texts);
    m_texts.clear();
    return texts;
}

int TextPool::find(const String& text) const { return m_index.find(UnitSpan::of(text)) - 1; }

} // namespace orvel
