#include "core/TextPool.h"

namespace orvel {

int TextPool::indexOf(UnitSpan text)
{
    if (int id = m_index.find(text))
        return id - 1;
    m_texts.push_back(String::exact(text.units, text.length));
    m_index.insert(UnitSpan::of(m_texts.back()), int(m_texts.size()));
    return int(m_texts.size()) - 1;
}

int TextPool::find(const String& text) const { return m_index.find(UnitSpan::of(text)) - 1; }

} // namespace orvel
