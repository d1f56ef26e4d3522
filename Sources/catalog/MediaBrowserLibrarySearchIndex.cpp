/*
 * Keeps one search index for the catalogue and hands it out shared, building a new one when the
 * change count, text revision or record revision has moved.
 */
#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"

namespace orvel {

uint64_t MediaBrowserLibrary::firstChangeCount()
{
    static std::atomic<uint64_t> next { 0 };
    // Calls give 0, 2^40, 2 * 2^40: counts from different starts stay apart for 2^40 steps.
    return next.fetch_add(uint64_t(1) << 40);
}

std::shared_ptr<const CatalogueSearchIndex> MediaBrowserLibrary::searchIndex()
{
    std::lock_guard<std::mutex> hold(m_searchIndexLock);
    // Read before building, so a change during the build makes the next call rebuild.
    uint64_t count = changeCount();
    uint64_t texts = MediaBrowserFile::textRevision();
    uint64_t records = MediaBrowserFile::recordRevision();
    if (!m_searchIndex || m_searchIndexCount != count || m_searchIndexTexts != texts
        || m_searchIndexRecords != records) {
        m_searchIndex = std::make_shared<const CatalogueSearchIndex>(*this, m_searchIndex.get());
        m_searchIndexCount = count;
        m_searchIndexTexts = texts;
        m_searchIndexRecords = records;
    }
    return m_searchIndex;
}

} // namespace orvel
