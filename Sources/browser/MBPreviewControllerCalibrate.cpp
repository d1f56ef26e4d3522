#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/IndexedQuickSearch.h"
#include "browser/RetainedItemsHandover.h"
#include "catalog/CatalogueSearchIndex.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MarkedURLIDs.h"
#include "catalog/MediaFileConditionTest.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/NaturalSort.h"
#include "core/RWLockGuards.h"
#include "core/SearchFold.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/View.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace orvel {

namespace {

constexpr int mediaTypeCount = 6;

// Text-table slots of the media type names, indexed by MediaType.
constexpr int typeNameSlots[mediaTypeCount] = { 184, 349, 92, 106, 436, 498 };

} // namespace

struct MBPreviewController::Gathering {
    MarkedURLIDs handled;
    // Every item reached once, in the order reached, shown or not: what the filter passes
    // over and the kept sort ranks cover.
    std::vector<MediaBrowserFile*> reached;
    // Their URL ids, as their groups file them.
    std::vector<int> reachedIDs;
    // Whether they are the last rebuild's.
    bool reused { false };
    // Whether a search reads the items' metadata, which is then loaded at once for the items
    // reached through plain groups, and the URL IDs of those that have none yet.
    bool preloading { false };
    std::set<int> missingMetadata;
    String search;
    // Whether the quick search could stand in a number or in a date as the filter writes them.
    bool searchFitsNumber { false };
    bool searchFitsDate { false };
    // Whether the quick search stands in an interned text, by its key: each is searched once.
    std::unordered_map<long long, bool> valueHits;
    std::unordered_map<int, bool> keywordHits;
    String typeNames[mediaTypeCount];
    std::vector<MediaFileFindConditionBlock> conditions;
    bool searchActive { false };
    int typeCounts[mediaTypeCount] {};
    int rejected { 0 };
    Dictionary* scratch { nullptr };
    // The catalogue's change count while the rebuild holds its data lock.
    MediaBrowserLibrary* catalogue { nullptr };
    uint64_t changeCount { 0 };
    // The conditions made ready for the rebuild, when the sources test with the catalogue's test,
    // and the catalogue's search index they scan.
    std::shared_ptr<const CatalogueSearchIndex> searchIndex;
    std::unique_ptr<MediaFileConditionTest> conditionTest;
    // The quick search for the items the index holds.
    std::unique_ptr<IndexedQuickSearch> indexedSearch;
    // With neither a quick search nor search conditions: the ids of the items that the
    // rejection setting or the display filter kept out.
    std::vector<int> hiddenIDs;
};

// The sources of a rebuild's reached items, which stay right while the catalogue's change count
// stands, and the search they were filtered by.
struct MBPreviewController::LastGathering {
    MediaBrowserLibrary* catalogue { nullptr };
    uint64_t changeCount { 0 };
    uint64_t textRevision { 0 };
    uint64_t recordRevision { 0 };
    std::set<int> folderRows;
    std::vector<MediaBrowserGroup*> groups;
    std::vector<MediaBrowserGroup*> lockedGroups;
    MediaBrowserGroup* currentLevel { nullptr };
    bool lastImport { false };
    bool preloading { false };
    bool searchActive { false };
    String quickSearch;
    bool showRejected { false };
    // Filled after the rebuild.
    std::vector<MediaFileFindConditionBlock> conditions;
    std::vector<MediaBrowserFile*> reached;
    std::vector<int> reachedIDs;
    // The reached items in the order of a name or path sort (`sortedMode`, `sortedInverse`),
    // equal ones as reached: filtered in this order, they come out sorted.
    std::vector<MediaBrowserFile*> sortedReached;
    std::vector<int> sortedReachedIDs;
    int sortedMode { -1 };
    bool sortedInverse { false };
    int rejected { 0 };
    size_t shown { 0 };
    std::vector<int> hiddenIDs;
    // The items whose metadata was asked for and had not come by the end of the rebuild.
    std::vector<MediaBrowserFile*> missingMetadata;

    bool sameSources(const LastGathering& other) const
    {
        return catalogue == other.catalogue && changeCount == other.changeCount && textRevision == other.textRevision
            && recordRevision == other.recordRevision && folderRows == other.folderRows
            && groups == other.groups && lockedGroups == other.lockedGroups && currentLevel == other.currentLevel
            && lastImport == other.lastImport && preloading == other.preloading && searchActive == other.searchActive;
    }
};

namespace {

// Whether every item that satisfies `now` satisfies `before`: the same conditions, each with the
// same value or, for "contains" and "begins with", a value that extends the last one. The lists
// join their tests with and / or only, so a condition that holds for fewer items lets fewer pass.
bool narrows(const std::vector<MediaFileFindConditionBlock>& now, const std::vector<MediaFileFindConditionBlock>& before)
{
    if (now.size() != before.size())
        return false;
    for (size_t block = 0; block < now.size(); ++block) {
        const MediaFileFindConditionBlock& a = now[block];
        const MediaFileFindConditionBlock& b = before[block];
        if (a.AnyField != b.AnyField || a.Extend != b.Extend || a.Flags != b.Flags
            || a.Conditions.size() != b.Conditions.size())
            return false;
        for (size_t index = 0; index < a.Conditions.size(); ++index) {
            const MediaFileFindConditionBlockField& x = a.Conditions[index];
            const MediaFileFindConditionBlockField& y = b.Conditions[index];
            if (x.MetadataID != y.MetadataID || x.Condition != y.Condition)
                return false;
            if (x.Value == y.Value)
                continue;
            bool extends = (x.Condition == MediaFileCondition::Contains || x.Condition == MediaFileCondition::BeginsWith)
                && !y.Value.isEmpty() && x.Value.beginsWith(y.Value);
            if (!extends)
                return false;
        }
    }
    return true;
}

} // namespace

String MBPreviewController::foldedForSearch(const String& text) { return searchFolded(text); }

void MBPreviewController::setDropFlagsForKeywordsOnly()
{
    if (!m_listView)
        return;
    std::vector<ObjectTypeID> types;
    for (auto& [type, flags] : m_listView->dropFlags)
        types.push_back(type);
    for (ObjectTypeID type : types)
        m_listView->setTableDropFlags(type, 0);
    m_listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
}

void MBPreviewController::updateSortMode()
{
    if (!m_listView)
        return;
    if (m_sortMode == SortManually) {
        m_listView->setTableDropFlags(MediaBrowserFile::classTypeAsID(), 0x20);
        m_listView->setTableDropFlags(MBThesaurusEntry::classTypeAsID(), 2);
    } else {
        setDropFlagsForKeywordsOnly();
    }
}

void MBPreviewController::setNextCalibrateSelection(const std::vector<Object*>& items)
{
    m_nextSelectionLock.writeLock();
    for (Object* object : items)
        m_nextSelectionURLIDs.insert(static_cast<MediaBrowserFile*>(object)->urlID());
    m_nextSelectionLock.writeUnlock();
}

void MBPreviewController::setDisplayLastImportMode(bool lastImport)
{
    m_displayLastImportMode = lastImport;
    if (!m_lockButton)
        return;
    m_lockButton->enabled = !lastImport;
    m_lockButton->refresh(false);
    // Raising the button sends its message, which releases the lock.
    if (lastImport && m_lockButton->isDown())
        m_lockButton->setDown(false, true);
}

bool MBPreviewController::calibrateProcessFilter(Gathering& gathering, MediaBrowserFile* item)
{
    const String& search = gathering.search;
    auto inFolded = [&search](const String& text) { return text.findCaseInsensitiveRef(search) >= 0; };
    auto inExact = [&search](const String& text) {
        String needle = search;
        return text.findRef(needle) >= 0;
    };
    if (inFolded(item->displayName()) || inFolded(item->videoCodec()) || inFolded(item->soundCodec()))
        return true;
    if (item->mediaType >= 0 && item->mediaType < mediaTypeCount && inFolded(gathering.typeNames[item->mediaType]))
        return true;
    if (inFolded(item->url()))
        return true;
    if (gathering.searchFitsNumber
        && (inExact(String(std::to_string(item->width).c_str())) || inExact(String(std::to_string(item->height).c_str()))))
        return true;
    if (datesHold(gathering, *item))
        return true;
    auto valueHit = [&](long long key) {
        auto [found, isNew] = gathering.valueHits.try_emplace(key, false);
        if (isNew)
            found->second = inFolded(MBMetadata::keyToString(key));
        return found->second;
    };
    for (auto [fieldID, key] : item->userMetadata) {
        if (valueHit(key))
            return true;
    }
    MBMetadata* record = item->metadata();
    if (!record)
        return false;
    for (auto& [fieldID, key] : record->fields) {
        if (valueHit(key))
            return true;
    }
    for (int keyword : record->keywords) {
        auto [found, isNew] = gathering.keywordHits.try_emplace(keyword, false);
        if (isNew)
            found->second = inFolded(MBThesaurus::keyToString(keyword));
        if (found->second)
            return true;
    }
    return false;
}

bool MBPreviewController::datesHold(const Gathering& gathering, const MediaBrowserFile& item)
{
    if (!gathering.searchFitsDate)
        return false;
    auto inExact = [&gathering](const String& text) { return text.find(gathering.search) >= 0; };
    return inExact(item.creationDate.date().asString()) || inExact(item.modifDate.date().asString());
}

bool MBPreviewController::quickSearchFinds(Gathering& gathering, MediaBrowserFile* item, int heldID)
{
    if (heldID >= 0 && gathering.indexedSearch) {
        switch (gathering.indexedSearch->answer(size_t(heldID))) {
        case IndexedQuickSearch::Answer::Found:
            return true;
        case IndexedQuickSearch::Answer::NotFound:
            return datesHold(gathering, *item);
        case IndexedQuickSearch::Answer::AskItem:
            break;
        }
    }
    return calibrateProcessFilter(gathering, item);
}

namespace {

// Whether every unit of the text is one of `units`.
bool madeOf(const String& text, const char* units)
{
    for (int index = 0; index < text.length(); ++index) {
        uint16_t unit = text.unitAt(index);
        if (unit > 0x7F || !std::strchr(units, int(unit)))
            return false;
    }
    return true;
}

} // namespace

void MBPreviewController::prepareQuickSearch(Gathering& gathering, const String& typed)
{
    gathering.search = foldedForSearch(typed);
    // Numbers are written with digits and a sign, dates also with their separators.
    gathering.searchFitsNumber = madeOf(gathering.search, "-0123456789");
    gathering.searchFitsDate = madeOf(gathering.search, "-0123456789.: ");
}

void MBPreviewController::reachFiles(Gathering& gathering, bool recursive, FilesByURLID& files,
    MediaBrowserGroup* group, bool preloaded)
{
    if (recursive && group && (group->type == GROUP || group->type == DISKGROUP)) {
        // Metadata is loaded ahead below plain groups only; a disk folder's own subfolders load theirs when read.
        for (MediaBrowserGroup* subgroup : group->subgroups)
            reachFiles(gathering, true, subgroup->files(), subgroup, preloaded && group->type == GROUP);
    }
    for (auto& [urlID, item] : files) {
        if (preloaded && gathering.preloading && !item->metadata() && item->mediaType != MediaTypeNotImported)
            gathering.missingMetadata.insert(urlID);
        if (gathering.handled.mark(urlID)) {
            gathering.reached.push_back(item);
            gathering.reachedIDs.push_back(urlID);
        }
    }
}

namespace {

// The display filter's answers, looked up once per media type: most items are then decided
// without reading their codecs.
class DisplayFilterByType {
public:
    explicit DisplayFilterByType(MediaLibraryDisplayFilter& filter)
        : m_filter(filter)
    {
    }

    // Whether any kind or codec is hidden: else every item is shown.
    bool hidesAny() const
    {
        return std::any_of(m_filter.begin(), m_filter.end(), [](const auto& entry) {
            return !entry.first.shown
                || std::any_of(entry.second.begin(), entry.second.end(), [](const auto& codec) { return !codec.shown; });
        });
    }

    bool shows(int mediaType, MediaBrowserFile& item)
    {
        if (mediaType < 0 || mediaType >= cachedTypes)
            return shows(m_filter.find(MediaLibraryDisplayType { mediaType, true }), mediaType, item);
        Cached& cached = m_cached[mediaType];
        if (!cached.known) {
            cached.entry = m_filter.find(MediaLibraryDisplayType { mediaType, true });
            cached.known = true;
        }
        return shows(cached.entry, mediaType, item);
    }

private:
    static constexpr int cachedTypes = 8;
    struct Cached {
        bool known { false };
        MediaLibraryDisplayFilter::iterator entry;
    };

    bool shows(MediaLibraryDisplayFilter::iterator entry, int mediaType, MediaBrowserFile& item) const
    {
        if (entry == m_filter.end())
            return true;
        if (!entry->first.shown)
            return false;
        const String& codec = mediaType == MediaTypeSound ? item.soundCodec() : item.videoCodec();
        auto found = entry->second.find(MediaLibraryDisplayCodec { codec, true });
        return found == entry->second.end() || found->shown;
    }

    MediaLibraryDisplayFilter& m_filter;
    Cached m_cached[cachedTypes];
};

} // namespace

void MBPreviewController::filterReached(Gathering& gathering, MediaBrowserLibrary* catalogue,
    const std::vector<MediaBrowserFile*>& candidates, const std::vector<int>& candidateIDs)
{
    DisplayFilterByType filter(catalogue->displayFilter());
    // An item the search index holds under its id is decided from the index's arrays: its own
    // memory is not read unless the quick search or a codec of the display filter asks.
    const CatalogueSearchIndex* index = gathering.searchIndex.get();
    bool decidedByID = gathering.conditionTest && gathering.conditionTest->answersByID();
    const std::vector<int32_t>* rates = index ? &index->rates() : nullptr;
    const std::vector<int32_t>* mediaTypes = index ? &index->mediaTypes() : nullptr;
    bool keyed = candidateIDs.size() == candidates.size();
    // Only these filters are looked at again as values change (filtersStand).
    bool plainFilters = gathering.search.isEmpty() && !gathering.searchActive;
    // Made once the missing records came, so that its columns read them.
    if (index && !gathering.search.isEmpty() && !gathering.indexedSearch) {
        gathering.indexedSearch = std::make_unique<IndexedQuickSearch>(
            *index, gathering.search, gathering.searchFitsNumber, gathering.typeNames, mediaTypeCount);
    }
    // The new list takes its references once it is whole, a walk that asks memory ahead.
    size_t firstAdded = m_displayFiles.size();
    for (size_t position = 0; position < candidates.size(); ++position) {
        MediaBrowserFile* item = candidates[position];
        int key = keyed ? candidateIDs[position] : -1;
        bool held = index && index->holds(*item, key);
        // The key its group files it under; whatever takes it as the item's id checks the address.
        int urlID = key >= 0 ? key : item->urlID();
        int rate = held ? (*rates)[size_t(key)] : item->rate;
        int mediaType = held ? (*mediaTypes)[size_t(key)] : item->mediaType;
        auto hide = [&] {
            if (plainFilters)
                gathering.hiddenIDs.push_back(urlID);
        };
        if (rate < 0) {
            ++gathering.rejected;
            if (!m_showRejected) {
                hide();
                continue;
            }
        }
        bool accepted = gathering.search.isEmpty() || quickSearchFinds(gathering, item, held ? key : -1);
        accepted = accepted && filter.shows(mediaType, *item);
        if (accepted && gathering.searchActive) {
            if (held && decidedByID)
                accepted = gathering.conditionTest->testIndexed(urlID);
            else if (gathering.conditionTest)
                accepted = gathering.conditionTest->test(*item);
            else
                accepted = m_sources->testAgainstConditionList(item, gathering.conditions, gathering.scratch);
        }
        if (!accepted) {
            hide();
            continue;
        }
        // An item whose first read is under way is counted under no kind.
        int counted = mediaType == MediaTypeNotImported ? item->countedMediaType() : mediaType;
        if (counted >= 0 && counted < mediaTypeCount)
            ++gathering.typeCounts[counted];
        m_displayFiles.push_back(item);
        m_displayIDs.push_back(urlID);
    }
    m_handover.adoptAll(m_displayFiles, m_displayIDs, firstAdded);
}

bool MBPreviewController::filtersStand(MediaBrowserLibrary* catalogue) const
{
    const LastGathering* last = m_lastGathering.get();
    if (!last || last->catalogue != catalogue || !last->quickSearch.isEmpty() || last->searchActive
        || last->showRejected != m_showRejected)
        return false;
    DisplayFilterByType filter(catalogue->displayFilter());
    bool hiding = filter.hidesAny();
    auto passes = [&](MediaBrowserFile& item) {
        return (m_showRejected || item.rate >= 0) && (!hiding || filter.shows(item.mediaType, item));
    };
    // The rejected ones are counted among all the items reached, for the status line.
    int rejected = 0;
    for (MediaBrowserFile* item : m_displayFiles) {
        if (!passes(*item))
            return false;
        rejected += item->rate < 0 ? 1 : 0;
    }
    FilesByURLID& items = catalogue->items();
    for (int urlID : last->hiddenIDs) {
        auto found = items.find(urlID);
        if (found == items.end() || passes(*found->second))
            return false;
        rejected += found->second->rate < 0 ? 1 : 0;
    }
    return rejected == last->rejected;
}

void MBPreviewController::gatherGroups(Gathering& gathering, MediaBrowserLibrary* catalogue,
    const std::vector<MediaBrowserGroup*>& groups, std::set<int>& folderRows, MediaBrowserGroup* currentLevel,
    bool searchActive)
{
    if (m_displayLastImportMode) {
        reachFiles(gathering, false, catalogue->itsLastImportFiles(), nullptr);
        return;
    }
    if (!m_lockedGroups.empty()) {
        for (MediaBrowserGroup* group : m_lockedGroups)
            reachFiles(gathering, true, group->files(), group);
        return;
    }
    dropSearchedSmartGroup(groups, folderRows, searchActive);
    for (int row : folderRows) {
        if (row >= 0 && row < int(groups.size()))
            reachFiles(gathering, true, groups[size_t(row)]->files(), groups[size_t(row)]);
    }
    if (folderRows.empty() && currentLevel)
        reachFiles(gathering, true, currentLevel->files(), currentLevel);
}

void MBPreviewController::sortManually(MediaBrowserGroup* selectedLevel)
{
    int sorterID = 0;
    if (m_displayLastImportMode)
        sorterID = 0;
    else if (!m_lockedGroups.empty())
        sorterID = m_lockedGroupSorterID;
    else if (selectedLevel)
        sorterID = selectedLevel->gragGroupSorterID();
    // The keys beside the items, not in them: only the grid's sort reads them.
    std::vector<std::pair<int, MediaBrowserFile*>> keyed;
    keyed.reserve(m_displayFiles.size());
    int counter = int(m_displayFiles.size());
    for (MediaBrowserFile* item : m_displayFiles) {
        auto position = item->manualPositions().find(sorterID);
        keyed.emplace_back(position != item->manualPositions().end() ? position->second : counter, item);
        ++counter;
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t index = 0; index < keyed.size(); ++index)
        m_displayFiles[index] = keyed[index].second;
    displayIDsFromItems();
}

void MBPreviewController::sortDisplayFiles(const Gathering& gathering)
{
    // The hand-made order is sortManually's.
    DisplayComparison compare = displayComparison(m_sortMode);
    if (!compare)
        return;
    bool inverse = sortsInverse();
    // Names and paths by their natural-order ranks, kept from an earlier rebuild while the items
    // and their texts are the same (a keystroke of the search), else made again for every item
    // reached, so that the next filter of these items finds them ranked.
    if (m_sortMode == SortByName || m_sortMode == SortByPath) {
        bool byName = m_sortMode == SortByName;
        auto textOf = [byName](const MediaBrowserFile* file) {
            return byName ? file->sortNameUnits() : file->urlUnits();
        };
        bool textsUnchanged = ranksStand(gathering);
        // By the items' ids, the ranks are found without reaching the items.
        if (m_rankedSortMode == m_sortMode && textsUnchanged
            && m_textRanks.sortByKeys(m_displayFiles, m_displayIDs, inverse))
            return;
        if (m_rankedSortMode == m_sortMode && m_textRanks.sort(m_displayFiles, textOf, inverse, textsUnchanged)) {
            displayIDsFromItems();
            return;
        }
        // Ranking every item reached costs about one sort of them all: not worth it for a few shown.
        if (m_displayFiles.size() * 4 >= gathering.reached.size()) {
            m_textRanks.rank(gathering.reached, textOf, gathering.reachedIDs);
            m_rankedSortMode = m_sortMode;
            m_rankedCatalogue = gathering.catalogue;
            m_rankedChangeCount = gathering.changeCount;
            m_rankedTextRevision = MediaBrowserFile::textRevision();
            // Just made from the texts as they are.
            if (m_textRanks.sortByKeys(m_displayFiles, m_displayIDs, inverse))
                return;
            if (m_textRanks.sort(m_displayFiles, textOf, inverse)) {
                displayIDsFromItems();
                return;
            }
        }
        sortNaturally(m_displayFiles, textOf, inverse);
        displayIDsFromItems();
        return;
    }
    // The date orders are not strict when dates are partly unknown: a stable merge sort
    // stays within the list whatever the comparison answers, where std::sort may not.
    if (inverse)
        std::stable_sort(m_displayFiles.begin(), m_displayFiles.end(),
            [compare](const MediaBrowserFile* a, const MediaBrowserFile* b) { return compare(b, a); });
    else
        std::stable_sort(m_displayFiles.begin(), m_displayFiles.end(), compare);
    displayIDsFromItems();
}

bool MBPreviewController::sortsInverse() const
{
    return m_sortMode != SortManually && m_sortOrientationButton && m_sortOrientationButton->isDown();
}

bool MBPreviewController::ranksStand(const Gathering& gathering) const
{
    return gathering.catalogue && gathering.catalogue == m_rankedCatalogue
        && gathering.changeCount == m_rankedChangeCount && MediaBrowserFile::textRevision() == m_rankedTextRevision;
}

void MBPreviewController::sortReachedOnce(const Gathering& gathering, LastGathering& last)
{
    bool inverse = sortsInverse();
    if (!gathering.reused || (m_sortMode != SortByName && m_sortMode != SortByPath)
        || (last.sortedMode == m_sortMode && last.sortedInverse == inverse) || m_rankedSortMode != m_sortMode
        || !ranksStand(gathering))
        return;
    last.sortedReached = gathering.reached;
    last.sortedReachedIDs = gathering.reachedIDs;
    if (m_textRanks.sortByKeys(last.sortedReached, last.sortedReachedIDs, inverse)) {
        last.sortedMode = m_sortMode;
        last.sortedInverse = inverse;
    } else {
        last.sortedReached.clear();
        last.sortedReachedIDs.clear();
        last.sortedMode = -1;
    }
}

void MBPreviewController::displayIDsFromItems()
{
    m_displayIDs.clear();
    m_displayIDs.reserve(m_displayFiles.size());
    for (MediaBrowserFile* item : m_displayFiles)
        m_displayIDs.push_back(item->urlID());
}

String MBPreviewController::summaryText(const Gathering& gathering) const
{
    return summaryText(gathering.typeCounts, gathering.rejected);
}

void MBPreviewController::refreshStaleSummary()
{
    if (!m_summaryStale.exchange(false))
        return;
    int typeCounts[mediaTypeCount] {};
    String text;
    {
        ReadLockHold hold(m_dataLock);
        for (MediaBrowserFile* item : m_displayFiles) {
            int counted = item->countedMediaType();
            if (counted >= 0 && counted < mediaTypeCount)
                ++typeCounts[counted];
        }
        text = summaryText(typeCounts, m_summaryRejected);
    }
    m_sources->displayTitleMessage(text, 0);
}

String MBPreviewController::summaryText(const int* typeCounts, int rejected) const
{
    auto number = [](int value) { return std::to_string(value); };
    int size = int(m_displayFiles.size());
    std::string text = number(size) + " " + tableText(size == 1 ? 123 : 67).asCString();
    if (rejected != 0)
        text += " / " + number(rejected) + " " + tableText(447).asCString();
    struct Name {
        int type;
        int singular;
        int plural;
    };
    static constexpr Name names[] = { { MediaTypeMovie, 184, 216 }, { MediaTypeSound, 349, 16 },
        { MediaTypeImage, 92, 144 }, { MediaTypeUnknown, 106, 175 }, { MediaTypeNotImported, 436, 436 },
        { MediaTypeDocument, 498, 499 } };
    // The kinds in parentheses; a grid showing nothing names none and shows no empty "()".
    std::string kinds;
    for (const Name& name : names) {
        int count = typeCounts[name.type];
        if (count == 0)
            continue;
        if (!kinds.empty())
            kinds += ", ";
        kinds += number(count) + " " + tableText(count == 1 ? name.singular : name.plural).asCString();
    }
    if (!kinds.empty())
        text += "  (" + kinds + ")";
    return String(text.c_str());
}

namespace {

// Holds a reference and, for a catalogue, its shared data lock, for the length of a scope, so
// that a rebuild leaves nothing locked or retained on any path.
class RetainedGroup {
public:
    explicit RetainedGroup(MediaBrowserGroup* group)
        : group(group)
    {
    }
    ~RetainedGroup()
    {
        if (group)
            group->release();
    }
    RetainedGroup(const RetainedGroup&) = delete;
    RetainedGroup& operator=(const RetainedGroup&) = delete;
    MediaBrowserGroup* const group;
};

class CatalogueReadHold {
public:
    explicit CatalogueReadHold(MediaBrowserLibrary* catalogue)
        : m_catalogue(catalogue)
    {
        if (m_catalogue)
            m_catalogue->lock(false);
    }
    ~CatalogueReadHold()
    {
        if (m_catalogue)
            m_catalogue->unlock(false);
    }
    CatalogueReadHold(const CatalogueReadHold&) = delete;
    CatalogueReadHold& operator=(const CatalogueReadHold&) = delete;

private:
    MediaBrowserLibrary* m_catalogue;
};

// The items of the list being replaced that the new one did not take, given back once the
// rebuild is over.
struct ReleasedAtEnd {
    ~ReleasedAtEnd()
    {
        if (handover)
            handover->finish();
    }
    RetainedItemsHandover* handover { nullptr };
};

// Empties the conditions' keyword cache when the rebuild's locked part ends, so that it keeps
// no thesaurus entry from one rebuild to the next.
struct EmptiedAtEnd {
    ~EmptiedAtEnd() { scratch.removeAll(); }
    Dictionary& scratch;
};

} // namespace

void MBPreviewController::calibrateSoon(bool keepSelection)
{
    if (!keepSelection)
        m_calibrateAskedAnew.store(true);
    m_calibrateAsked.store(true);
}

void MBPreviewController::serveCalibrateSoon()
{
    if (m_calibrateAsked.load())
        calibrate(false, !m_calibrateAskedAnew.load());
}

void MBPreviewController::calibrate(bool onlyIfChanged, bool keepSelection)
{
    // The selection is changed by clicks on the main thread: a rebuild on another thread (a
    // catalogue's import telling of its groups) would read it before a click and set it back
    // after, undoing the click.
    if (!ApplicationService::isMainThreadOr(m_madeOnThread)) {
        calibrateSoon(keepSelection);
        return;
    }
    std::set<int> folderRows;
    m_sources->folderSelection(folderRows);
    m_sources->lockFolders();
    RetainedGroup currentLevel(m_sources->currentLevel());
    RetainedGroup selectedLevel(m_sources->currentSelectedLevel());
    m_sources->unlockFolders();
    Gathering gathering;
    m_sources->gradConditions(gathering.conditions);
    gathering.searchActive = !gathering.conditions.empty() && !gathering.conditions.front().Conditions.empty();

    bool changed = folderRows != m_lastFolderSelection;
    if (onlyIfChanged && !changed && !gathering.searchActive) {
        m_sources->displayListChanged();
        return;
    }
    if (m_dragInProgress && m_sortMode == SortManually)
        setDropFlagsForKeywordsOnly();
    MediaBrowserLibrary::unneedAllPreviews();
    // The rebuild reads the catalogue as it is now: what was asked before it is served.
    m_calibrateAsked.store(false);
    m_calibrateAskedAnew.store(false);
    rebuild(gathering, folderRows, changed, keepSelection, currentLevel.group, selectedLevel.group);
    updateViewZoom();
    m_sources->displayListChanged();
}

void MBPreviewController::rebuild(Gathering& gathering, const std::set<int>& folderRows, bool changed,
    bool keepSelection, MediaBrowserGroup* currentLevel, MediaBrowserGroup* selectedLevel)
{
    WriteLockHold frameHold(View::setFrameLock());
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    ReleasedAtEnd released;
    std::set<int> newSelection;
    int scrollIndex = -1;
    {
        CatalogueReadHold catalogueHold(catalogue);
        ReadLockHold thesaurusHold(MBThesaurus::defaultThesaurus()->treeLock);

        std::set<MediaBrowserFile*> selectedBefore;
        if (keepSelection && m_listView) {
            std::set<int> indices;
            m_listView->getMultiSelection(indices);
            ReadLockHold dataHold(m_dataLock);
            for (int index : indices) {
                if (index >= 0 && index < int(m_displayFiles.size()))
                    selectedBefore.insert(m_displayFiles[size_t(index)]);
            }
        }
        if (changed && m_lockedGroups.empty()) {
            if (m_listView)
                m_listView->deselectAll();
            if (m_scrollView)
                m_scrollView->scrollTo(0, 0);
        }

        WriteLockHold dataHold(m_dataLock);
        m_lastFolderSelection = folderRows;
        // The replaced items stay alive until the end: `selectedBefore` compares addresses.
        m_handover.begin(m_displayFiles, m_displayIDs);
        released.handover = &m_handover;
        m_displayIDs.clear();
        m_displayFiles.reserve(m_handover.items().size());
        m_displayIDs.reserve(m_handover.items().size());
        std::vector<MediaBrowserGroup*> groups = m_sources->groups();
        for (int type = 0; type < mediaTypeCount; ++type)
            gathering.typeNames[type] = foldedForSearch(tableText(typeNameSlots[type]));
        if (m_quickSearchField)
            prepareQuickSearch(gathering, m_quickSearchField->stringValue(0));
        if (!m_conditionScratch) {
            m_conditionScratch = new Dictionary;
            m_conditionScratch->retain();
        }
        gathering.scratch = m_conditionScratch;
        EmptiedAtEnd emptied { *m_conditionScratch };
        bool catalogueConditions = gathering.searchActive && m_sources->testsCatalogueConditions();
        if (catalogue && (catalogueConditions || !gathering.search.isEmpty()))
            gathering.searchIndex = catalogue->searchIndex();
        if (catalogueConditions) {
            // Made ready once, it needs no keyword cache, whose Lists would enter the object pool
            // at every keystroke.
            gathering.conditionTest = std::make_unique<MediaFileConditionTest>(
                gathering.conditions, nullptr, gathering.searchIndex.get());
        }
        WriteLockHold nextSelectionHold(m_nextSelectionLock);
        std::set<int> nextSelection;
        nextSelection.swap(m_nextSelectionURLIDs);

        if (catalogue) {
            std::set<int> rows = folderRows;
            gathering.preloading = gathering.searchActive || !gathering.search.isEmpty();
            gathering.catalogue = catalogue;
            gathering.changeCount = catalogue->changeCount();
            auto now = std::make_shared<LastGathering>();
            now->catalogue = catalogue;
            now->changeCount = gathering.changeCount;
            now->textRevision = MediaBrowserFile::textRevision();
            now->recordRevision = MediaBrowserFile::recordRevision();
            now->folderRows = folderRows;
            now->groups = groups;
            now->lockedGroups = m_lockedGroups;
            now->currentLevel = currentLevel;
            now->lastImport = m_displayLastImportMode;
            now->preloading = gathering.preloading;
            now->searchActive = gathering.searchActive;
            now->quickSearch = gathering.search;
            now->showRejected = m_showRejected;
            bool narrowed = reuseLastGathering(gathering, *now, m_handover.items().size());
            if (gathering.reached.empty()) {
                gathering.reached.reserve(m_lastReachedCount);
                gathering.reachedIDs.reserve(m_lastReachedCount);
                gatherGroups(gathering, catalogue, groups, rows, currentLevel, gathering.searchActive);
                m_lastReachedCount = gathering.reached.size();
            }
            requireMissingMetadata(gathering);
            if (gathering.reused) {
                now->sortedReached = std::move(m_lastGathering->sortedReached);
                now->sortedReachedIDs = std::move(m_lastGathering->sortedReachedIDs);
                now->sortedMode = m_lastGathering->sortedMode;
                now->sortedInverse = m_lastGathering->sortedInverse;
            }
            // Only a filter that decides by id walks them in that order: one that reads each item
            // is faster in the order reached, which is mostly the order of the items' memory.
            bool decidedByID = gathering.search.isEmpty() && gathering.conditionTest
                && gathering.conditionTest->answersByID();
            bool presorted = decidedByID && gathering.reused && now->sortedMode == m_sortMode
                && now->sortedInverse == sortsInverse() && now->sortedReached.size() == gathering.reached.size();
            if (narrowed) {
                // The rejected items are counted among all those reached, shown or not.
                filterReached(gathering, catalogue, m_handover.items(), m_handover.keys());
                gathering.rejected = m_lastGathering->rejected;
            } else if (presorted) {
                filterReached(gathering, catalogue, now->sortedReached, now->sortedReachedIDs);
            } else {
                filterReached(gathering, catalogue, gathering.reached, gathering.reachedIDs);
            }
            gathering.conditionTest.reset();
            now->conditions = gathering.conditions;
            now->reached = gathering.reached;
            now->reachedIDs = gathering.reachedIDs;
            now->rejected = gathering.rejected;
            now->shown = m_displayFiles.size();
            now->hiddenIDs = std::move(gathering.hiddenIDs);
            noteMissingMetadata(gathering, *now);
            m_lastGathering = std::move(now);
        }
        if (m_sortMode == SortManually)
            sortManually(selectedLevel);
        else
            sortDisplayFiles(gathering);
        if (catalogue && m_lastGathering)
            sortReachedOnce(gathering, *m_lastGathering);

        bool selecting = keepSelection ? !selectedBefore.empty() : !nextSelection.empty();
        for (int position = 0; selecting && position < int(m_displayFiles.size()); ++position) {
            MediaBrowserFile* item = m_displayFiles[size_t(position)];
            bool wanted = keepSelection ? selectedBefore.count(item) > 0 : nextSelection.count(item->urlID()) > 0;
            if (!wanted)
                continue;
            newSelection.insert(position);
            if (scrollIndex < 0)
                scrollIndex = position;
        }
        m_summaryRejected = gathering.rejected;
        m_summaryStale.store(false);
        m_sources->displayTitleMessage(summaryText(gathering), 0);
    }

    if (m_listView) {
        if (scrollIndex < 0) {
            if (keepSelection)
                m_listView->deselectAll();
        } else {
            m_listView->setMultiSelection(newSelection);
            if (!keepSelection)
                m_listView->scrollToIndex(scrollIndex);
        }
    }
}

bool MBPreviewController::reuseLastGathering(Gathering& gathering, const LastGathering& now, size_t shownBefore)
{
    if (!m_lastGathering || !m_lastGathering->sameSources(now))
        return false;
    gathering.reached = m_lastGathering->reached;
    gathering.reachedIDs = m_lastGathering->reachedIDs;
    gathering.reused = true;
    // Metadata asked for before and still missing is asked for again; the rest is there.
    for (MediaBrowserFile* item : m_lastGathering->missingMetadata) {
        if (!item->metadata())
            gathering.missingMetadata.insert(item->urlID());
    }
    // Every test of the quick search is "holds the text": a text that extends the last one finds
    // no item the last one did not.
    const LastGathering& last = *m_lastGathering;
    bool searched = last.searchActive ? m_sources->testsCatalogueConditions() : !last.quickSearch.isEmpty();
    return searched && last.shown == shownBefore && now.quickSearch.beginsWith(last.quickSearch)
        && last.showRejected == now.showRejected && narrows(gathering.conditions, last.conditions);
}

void MBPreviewController::noteMissingMetadata(const Gathering& gathering, LastGathering& last)
{
    if (gathering.missingMetadata.empty())
        return;
    for (MediaBrowserFile* item : gathering.reached) {
        if (!item->metadata() && gathering.missingMetadata.count(item->urlID()))
            last.missingMetadata.push_back(item);
    }
}

void MBPreviewController::requireMissingMetadata(Gathering& gathering)
{
    if (gathering.missingMetadata.empty())
        return;
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->requireMetadataNow(gathering.missingMetadata);
}

void MBPreviewController::dropSearchedSmartGroup(
    const std::vector<MediaBrowserGroup*>& groups, std::set<int>& rows, bool searchActive)
{
    // A search over a single smart group searches the level it lies in, not its content.
    if (!searchActive || rows.size() != 1)
        return;
    int row = *rows.begin();
    if (row >= 0 && row < int(groups.size()) && groups[size_t(row)]->type == SMARTGROUP)
        rows.clear();
}

} // namespace orvel
