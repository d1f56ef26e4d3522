#include "catalog/MediaBrowserGroup.h"

#include "catalog/CatalogueSearchIndex.h"
#include "catalog/MarkedURLIDs.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileConditionTest.h"
#include "core/Dictionary.h"
#include "core/RWLockGuards.h"
#include "thesaurus/MBThesaurus.h"

#include <algorithm>

namespace orvel {

namespace {

// One rebuild of a smart group: its conditions made ready once, every item met tested once.
class SmartFolderPass {
public:
    SmartFolderPass(MediaBrowserGroup& group, MediaBrowserLibrary& catalogue, Dictionary* keywordCache,
        const CatalogueSearchIndex& index)
        : m_group(group)
        , m_catalogue(catalogue)
        , m_index(index)
        , m_test(group.conditions, keywordCache, &index)
    {
        m_previous.swap(group.content);
        m_previousCursor = m_previous.begin();
    }

    // Adds the items of `source` and of the groups below it that satisfy the conditions.
    void collect(MediaBrowserGroup& source)
    {
        // The group's own content, met as one of its super group's subgroups, satisfies its
        // conditions and is held already.
        if (&source != &m_group) {
            FilesByURLID& files = source.files();
            bool catalogueItems = &files == &m_catalogue.items();
            m_previousCursor = m_previous.begin();
            if (catalogueItems && indexHoldsEveryItem()) {
                // Decided by id from the index, in id order as the map would give them.
                for (size_t urlID = 0; urlID < m_index.idLimit(); ++urlID) {
                    if (MediaBrowserFile* item = m_index.itemAt(urlID))
                        considerIndexed(int(urlID), item);
                }
            } else {
                // By index: a subscription may add to the catalogue's map being walked, which moves
                // its entries (one met twice is decided already).
                for (size_t index = 0; index < files.size(); ++index) {
                    auto [key, item] = *(files.begin() + std::ptrdiff_t(index));
                    consider(key, item, catalogueItems);
                }
            }
        }
        for (MediaBrowserGroup* subgroup : source.subgroups)
            collect(*subgroup);
    }

    // The new content in place of the previous one, which gives up what it no longer holds.
    void finish()
    {
        FilesByURLID& content = m_group.content;
        if (m_kept == m_previous.size() && m_found.size() == m_kept) {
            // The same items as before: the previous map stands as it is.
            content.swap(m_previous);
            return;
        }
        std::sort(m_found.begin(), m_found.end(), [](const Found& a, const Found& b) { return a.urlID < b.urlID; });
        content.reserve(m_found.size());
        for (const Found& found : m_found)
            content.emplace_hint(content.end(), found.urlID, found.item);
        // The kept items leave the previous map in one pass, met in id order as they were found.
        auto next = m_found.cbegin();
        m_previous.eraseIf([&](const auto& entry) {
            while (next != m_found.cend() && next->urlID < entry.first)
                ++next;
            return next != m_found.cend() && next->urlID == entry.first && next->kept;
        });
        for (auto& [urlID, item] : m_previous) {
            m_catalogue.unsubscribeFile(item);
            item->release();
        }
    }

private:
    struct Found {
        int urlID;
        MediaBrowserFile* item;
        bool kept;
    };

    // The catalogue's items are all in the index, as they stand, and the index answers every
    // condition: the items need not be read.
    bool indexHoldsEveryItem() const
    {
        return m_test.answersByID() && m_index.complete() && m_index.count() == m_catalogue.items().size();
    }

    // An item met before under its own id is decided: held, or failed by this very object.
    bool decided(int key, const MediaBrowserFile* item) const
    {
        return key >= 0 && size_t(key) < m_tested.size() && m_tested[size_t(key)] == item;
    }

    void noteTested(int urlID, MediaBrowserFile* item)
    {
        if (urlID < 0)
            return;
        if (size_t(urlID) >= m_tested.size())
            m_tested.resize(std::max(size_t(urlID) + 1, m_tested.size() * 2), nullptr);
        m_tested[size_t(urlID)] = item;
    }

    void consider(int key, MediaBrowserFile* item, bool catalogueItem)
    {
        if (decided(key, item))
            return;
        int urlID = item->urlID();
        if (m_held.isMarked(urlID))
            return;
        noteTested(urlID, item);
        if (m_test.test(*item))
            hold(key, urlID, item, catalogueItem);
    }

    // A catalogue item the index holds under its key.
    void considerIndexed(int urlID, MediaBrowserFile* item)
    {
        if (decided(urlID, item) || m_held.isMarked(urlID))
            return;
        noteTested(urlID, item);
        if (m_test.testIndexed(urlID))
            hold(urlID, urlID, item, true);
    }

    void hold(int key, int urlID, MediaBrowserFile* item, bool catalogueItem)
    {
        // The catalogue's own item, held before: it keeps its subscription and reference.
        if (catalogueItem && key == urlID && heldBefore(urlID, item)) {
            m_held.mark(urlID);
            m_found.push_back({ urlID, item, true });
            ++m_kept;
            return;
        }
        MediaBrowserFile* owned = m_catalogue.subscribeFile(item, false);
        owned->retain();
        int ownedID = owned->urlID();
        if (!m_held.mark(ownedID)) {
            m_catalogue.unsubscribeFile(owned);
            owned->release();
            return;
        }
        m_found.push_back({ ownedID, owned, false });
    }

    // Whether the previous content held the item under its id. The catalogue's items come in id
    // order, so the previous content is walked alongside them rather than searched.
    bool heldBefore(int urlID, const MediaBrowserFile* item)
    {
        while (m_previousCursor != m_previous.end() && m_previousCursor->first < urlID)
            ++m_previousCursor;
        return m_previousCursor != m_previous.end() && m_previousCursor->first == urlID
            && m_previousCursor->second == item;
    }

    MediaBrowserGroup& m_group;
    MediaBrowserLibrary& m_catalogue;
    const CatalogueSearchIndex& m_index;
    MediaFileConditionTest m_test;
    FilesByURLID m_previous;
    FilesByURLID::iterator m_previousCursor;
    MarkedURLIDs m_held;
    // The object last tested under each URL id.
    std::vector<MediaBrowserFile*> m_tested;
    std::vector<Found> m_found;
    size_t m_kept { 0 };
};

} // namespace

void MediaBrowserGroup::rebuildSmartFolder()
{
    if (type != SMARTGROUP || !smartRebuild)
        return;
    // A rebuild is asked because something changed, perhaps a field written in place: the
    // index is made again.
    if (m_catalogue)
        m_catalogue->noteChange();
    rebuildSmartFolderWith(m_catalogue ? m_catalogue->searchIndex() : nullptr);
}

void MediaBrowserGroup::rebuildSmartFolderWith(const std::shared_ptr<const CatalogueSearchIndex>& index)
{
    if (type != SMARTGROUP || !smartRebuild)
        return;
    smartRebuild = false;
    if (m_catalogue && index) {
        auto* keywordCache = new Dictionary;
        keywordCache->retain();
        {
            SmartFolderPass pass(*this, *m_catalogue, keywordCache, *index);
            ReadLockHold hold(MBThesaurus::defaultThesaurus()->treeLock);
            if (m_superGroup)
                pass.collect(*m_superGroup);
            pass.finish();
        }
        keywordCache->release();
    } else {
        for (auto& [urlID, item] : content)
            item->release();
        content.clear();
    }
    for (MediaBrowserGroup* subgroup : subgroups)
        subgroup->rebuildSmartFolderWith(index);
}

} // namespace orvel
