#include "catalog/MediaBrowserLibrarySerializeContext.h"

#include "core/Stream.h"
#include "metadata/MBMetadata.h"

namespace orvel {

int MediaBrowserLibrarySerializeContext::poolIndex(int pool, UnitSpan text)
{
    if (m_lastIndexes[pool] >= 0 && text == m_lastTexts[pool])
        return m_lastIndexes[pool];
    int index = writtenPools[pool].indexOf(text);
    m_lastTexts[pool] = UnitSpan::of(writtenPools[pool].texts()[size_t(index)]);
    m_lastIndexes[pool] = index;
    return index;
}

bool MediaBrowserLibrarySerializeContext::poolText(int pool, int index, String& text) const
{
    const String* entry = poolEntry(pool, index);
    if (!entry)
        return false;
    text = *entry;
    return true;
}

const String* MediaBrowserLibrarySerializeContext::poolEntry(int pool, int index) const
{
    const std::vector<String>& list = poolLists[pool];
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return &list[size_t(index)];
}

int MediaBrowserLibrarySerializeContext::valuePoolIndex(long long key)
{
    auto [entry, added] = m_valueIndexes.try_emplace(key, 0);
    if (added)
        entry->second = poolIndex(ValuePool, MBMetadata::keyToString(key));
    return entry->second;
}

bool MediaBrowserLibrarySerializeContext::valueKey(int index, long long& key)
{
    const std::vector<String>& list = poolLists[ValuePool];
    if (index < 0 || size_t(index) >= list.size())
        return false;
    if (m_valueKeys.size() != list.size()) {
        m_valueKeys.assign(list.size(), 0);
        m_valueKeyKnown.assign(list.size(), false);
    }
    if (!m_valueKeyKnown[size_t(index)]) {
        m_valueKeys[size_t(index)] = MBMetadata::stringToKey(list[size_t(index)]);
        m_valueKeyKnown[size_t(index)] = true;
    }
    key = m_valueKeys[size_t(index)];
    return true;
}

bool MediaBrowserLibrarySerializeContext::codecText(int index, SharedText& codec)
{
    const std::vector<String>& list = poolLists[CodecPool];
    if (index < 0 || size_t(index) >= list.size())
        return false;
    if (m_codecs.size() != list.size()) {
        m_codecs.assign(list.size(), SharedText());
        m_codecKnown.assign(list.size(), false);
    }
    if (!m_codecKnown[size_t(index)]) {
        m_codecs[size_t(index)] = list[size_t(index)];
        m_codecKnown[size_t(index)] = true;
    }
    codec = m_codecs[size_t(index)];
    return true;
}

int MediaBrowserLibrarySerializeContext::readCount(Stream& stream, long long minimumEntryBytes)
{
    int count = 0;
    stream >> count;
    if (stream.hasFailed() || count <= 0)
        return 0;
    if (!stream.expectBytes(count * minimumEntryBytes))
        return 0;
    return count;
}

} // namespace orvel
