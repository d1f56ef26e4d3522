#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Data.h"
#include "core/ObjectPool.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/Button.h"
#include "ui/PopupButton.h"
#include "ui/TextField.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// The browser as the grid and the search pane see it: one group, the pane's conditions.
class Browser : public MBPreviewContentSources, public MBPaneHost {
public:
    void folderSelection(std::set<int>& rows) override { rows = { 0 }; }
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(level); }
    std::vector<MediaBrowserGroup*> groups() override { return level->subgroups; }
    void gradConditions(std::vector<MediaFileFindConditionBlock>& blocks) override
    {
        if (pane)
            pane->gradConditions(blocks);
    }
    bool testAgainstConditionList(
        MediaBrowserFile* item, std::vector<MediaFileFindConditionBlock>& blocks, Dictionary* scratch) override
    {
        return item->testAgainstConditionList(blocks, scratch);
    }
    bool testsCatalogueConditions() override { return true; }
    MBPreviewController* previewController() override { return grid; }

    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        group->retain();
        return group;
    }

    MediaBrowserGroup* level { nullptr };
    MBSearchController* pane { nullptr };
    MBPreviewController* grid { nullptr };
};

constexpr const char* words[] = { "harbour", "boats", "evening", "storm", "market", "bridge", "garden", "tower" };

// A catalogue of `count` images in one group, each with a name, a headline, a caption and a keyword.
MediaBrowserLibrary* catalogueOf(int count)
{
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->retain();
    catalogue->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    auto* group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    group->name = String("All");
    catalogue->rootGroup()->appendSubgroup(group);
    for (int i = 0; i < count; ++i) {
        auto* offered = new MediaBrowserFile;
        std::string name = std::string("/photos/") + words[i % 8] + "_" + std::to_string(i) + ".jpg";
        offered->setURL(String(name.c_str()), false);
        MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
        item->retain();
        group->files()[item->urlID()] = item;
        item->mediaType = MediaTypeImage;
        item->fileSize = 1000 + i;
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCHeadline] = MBMetadata::stringToKey(String(words[(i / 8) % 8]));
        record->fields[StaticMetadata_IPTCCaptionAbstract] = MBMetadata::stringToKey(String(words[(i / 64) % 8]));
        record->keywords.insert(MBThesaurus::stringToKey(String(i % 2 ? "Boats" : "Ships")));
        item->setMetadata(record);
    }
    return catalogue;
}

void loadThesaurus()
{
    const char* tab = "Sea\n\tBoats\n\t\t{Ships}\n";
    Data data;
    data.assign(tab, (long long)std::strlen(tab));
    MBThesaurus::defaultThesaurus()->tabDeserializeFromStream(data, false);
}

double percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
}

// A metadata store in a folder of its own that knows the headline and caption fields, so that
// the search pane offers them as the store's fields.
struct StoreWithRecordFields {
    StoreWithRecordFields()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        folder = mkdtemp(pattern);
        MBMetadataDatabase::initWithPath(String(folder.c_str()));
        MBMetadataDatabase::mainDatabase()->registerMetadataField(StaticMetadata_IPTCHeadline, String("Headline"));
        MBMetadataDatabase::mainDatabase()->registerMetadataField(
            StaticMetadata_IPTCCaptionAbstract, String("Caption/Abstract"));
    }
    ~StoreWithRecordFields()
    {
        MBMetadataDatabase::cleanup();
        std::filesystem::remove_all(folder);
    }
    StoreWithRecordFields(const StoreWithRecordFields&) = delete;
    StoreWithRecordFields& operator=(const StoreWithRecordFields&) = delete;

    std::string folder;
};

// The catalogue of `count` images with the thesaurus it names. The last run's catalogue goes
// first, not on the deletion thread while this run's keystrokes are timed.
MediaBrowserLibrary* freshCatalogueOf(int count)
{
    ObjectPool::shared().deleteUnheldNow();
    loadThesaurus();
    return catalogueOf(count);
}

// The catalogue of `count` images in the grid, with the grid's quick search field and sort
// button, as the browser holds them.
struct GridOfCatalogue {
    explicit GridOfCatalogue(int count)
        : catalogue(freshCatalogueOf(count))
        , grid(&browser)
    {
        browser.level = catalogue->rootGroup();
        quickSearch->retain();
        orientation->retain();
        grid.setQuickSearchField(quickSearch);
        grid.setSortOrientationButton(orientation);
    }
    ~GridOfCatalogue()
    {
        grid.setQuickSearchField(nullptr);
        grid.setSortOrientationButton(nullptr);
        quickSearch->release();
        orientation->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
    }
    GridOfCatalogue(const GridOfCatalogue&) = delete;
    GridOfCatalogue& operator=(const GridOfCatalogue&) = delete;

    // The p95 of the keystrokes and how many items the last one left shown.
    void report(benchmark::State& state, const std::vector<double>& times)
    {
        state.counters["p95_ms"] = percentile95(times);
        grid.lock();
        state.counters["shown"] = double(grid.displayFiles().size());
        grid.unlock();
    }

    MediaBrowserLibrary* catalogue;
    Browser browser;
    MBPreviewController grid;
    TextField* quickSearch { new TextField };
    Button* orientation { new Button };
};

// One keystroke: the pane rebuilds its condition list and the grid filters the group by it.
// Arguments: items, text conditions (1 to 5), and 1 for a keyword condition in hierarchy mode.
void searchKeystroke(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int textConditions = int(state.range(1));
    const bool keyword = state.range(2) != 0;
    StoreWithRecordFields store;
    GridOfCatalogue bench(count);
    bench.browser.grid = &bench.grid;
    auto* zone = new View;
    zone->retain();
    zone->setFrame({ 0, 0, 400, 700 });
    // The pane reports to the grid while it is built, before the browser knows it.
    auto* pane = new MBSearchController(zone, &bench.browser);
    bench.browser.pane = pane;
    const int fields[] = { StaticMetadata_Name, StaticMetadata_IPTCHeadline, StaticMetadata_IPTCCaptionAbstract,
        StaticMetadata_FilePath, StaticMetadata_Type };
    const char* typed[] = { "a", "o", "e", "photos", "image" };
    if (keyword) {
        pane->keywordTree->setPathFromString(String("Sea/Boats"));
        pane->keywordModePopup->setDoubleValue(3, 0, true);
    }
    for (int i = 0; i < textConditions; ++i) {
        if (!pane->valueFields.count(fields[i])) {
            state.SkipWithError("the search pane offers no field for a condition");
            bench.browser.pane = nullptr;
            delete pane;
            zone->release();
            return;
        }
    }
    for (int i = 0; i < textConditions - 1; ++i)
        pane->valueFields[fields[i]]->setStringValue(String(typed[i]), 0, false);
    TextField* typing = pane->valueFields[fields[textConditions - 1]];
    std::vector<double> times;
    bool longer = false;
    for (auto _ : state) {
        // Alternately one more and one less character, as typing and correcting.
        String text(typed[textConditions - 1]);
        if (longer)
            text += "r";
        longer = !longer;
        auto start = std::chrono::steady_clock::now();
        typing->setStringValue(text, 0, true);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    bench.report(state, times);
    bench.browser.pane = nullptr;
    delete pane;
    zone->release();
}

// One keystroke in the grid's quick search, which looks for the text in every item's name, path,
// codecs, type, sizes, dates, metadata values and keywords. Argument: items.
void quickSearchKeystroke(benchmark::State& state)
{
    GridOfCatalogue bench(int(state.range(0)));
    std::vector<double> times;
    bool longer = false;
    for (auto _ : state) {
        bench.quickSearch->setStringValue(String(longer ? "storm" : "stor"), 0, false);
        longer = !longer;
        auto start = std::chrono::steady_clock::now();
        bench.grid.calibrate(false, false);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    bench.report(state, times);
}
BENCHMARK(quickSearchKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first quick-search keystroke after a change to the catalogue, which makes its search index
// and the grid's sort ranks again (the texts are taken over while no path changed). Argument:
// items.
void quickSearchAfterAChange(benchmark::State& state)
{
    GridOfCatalogue bench(int(state.range(0)));
    bench.quickSearch->setStringValue(String("stor"), 0, false);
    bench.grid.calibrate(false, false);
    std::vector<double> times;
    for (auto _ : state) {
        bench.catalogue->lock(true);
        bench.catalogue->unlock(true);
        auto start = std::chrono::steady_clock::now();
        bench.grid.calibrate(false, false);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    bench.report(state, times);
}
BENCHMARK(quickSearchAfterAChange)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK(searchKeystroke)
    ->ArgsProduct({ { 10000, 100000 }, { 1, 3, 5 }, { 0 } })
    ->ArgsProduct({ { 10000, 100000 }, { 1 }, { 1 } })
    ->Unit(benchmark::kMillisecond);

} // namespace
