#include "catalog/MediaBrowserLibrarySerializeContext.h"

#include "core/Stream.h"

namespace orvel {

int MediaBrowserLibrarySerializeContext::poolIndex(int pool, const String& text)
{
    auto [entry, added] = poolMaps[pool].try_emplace(text, nextPoolIndex[pool]);
    if (added)
        ++nextPoolIndex[pool];
    return entry->second;
}

bool MediaBrowserLibrarySerializeContext::poolText(int pool, int index, String& text) const
{
    const std::vector<String>& list = poolLists[pool];
    if (index < 0 || size_t(index) >= list.size())
        return false;
    text = list[size_t(index)];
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
