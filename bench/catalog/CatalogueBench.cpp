#include "catalog/FileMapAdditions.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaFileFindConditionBlock.h"
#include "../media/FileBenchSupport.h"
#include "core/Object.h"
#include "core/ObjectPool.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvel;

// A catalogue of N items against the same rows in SQLite, in one run: save (SQLite: insert in one
// transaction and commit), load (select every row), a "name contains" smart group (LIKE) and a
// numeric one (WHERE). The ratios are ours over SQLite's time: at most 1 is the goal. Memory per
// item is the growth of the resident set while the catalogue is built, and while a copy is loaded;
// SQLite's, the growth while its rows are loaded and held.
// Dropping 10,000 items on a group holding all the others and taking them out again is timed
// too: it grows with the group's size, not with the product of the two. A first load, in a
// process of its own as when the program starts (the media server names every path anew), is
// timed against SQLite's in a process of its own as well.

namespace {

constexpr int folderCount = 3000;
constexpr const char* events[] = { "Harbour walk", "Birthday", "Holiday", "Garden", "Wedding", "Concert",
    "Mountains", "Snow" };
constexpr const char* people[] = { "Anna", "Ben", "Chloé", "David", "Eva", "Farid", "Greta", "Hugo" };
constexpr const char* places[] = { "Lisbon", "Oslo", "Kraków", "Lyon", "Turku", "Bergen", "Ghent", "Porto", "Riga" };
constexpr const char* nameNeedle = "dsc";
constexpr int rateAbove = 3;

// One item as both sides store it.
struct Row {
    std::string folder;
    std::string name;
    std::string stem;
    int mediaType { 0 };
    int width { 0 };
    int height { 0 };
    long long size { 0 };
    int rate { 0 };
    Date created;
    Date modified;
    std::string person;
    std::string place;
    std::string project;
};

std::string folderOf(int folder)
{
    int year = 2005 + folder % 19;
    char text[128];
    std::snprintf(text, sizeof text, "/home/anna/Pictures/%d/%d-%02d-%02d %s %d", year, year, 1 + folder % 12,
        1 + folder % 28, events[folder % 8], folder);
    return text;
}

// Names as cameras, telephones and screenshots make them.
std::string nameOf(int index)
{
    char text[96];
    switch (index % 4) {
    case 0:
        std::snprintf(text, sizeof text, "IMG_%04d.JPG", index % 10000);
        break;
    case 1:
        std::snprintf(text, sizeof text, "DSC%05d.NEF", index % 100000);
        break;
    case 2:
        std::snprintf(text, sizeof text, "PXL_2021%04d_%07d.jpg", index % 1231, index);
        break;
    default:
        std::snprintf(text, sizeof text, "Screenshot %d-%02d-%02d at %d.png", 2015 + index % 9, 1 + index % 12,
            1 + index % 28, index);
        break;
    }
    return text;
}

std::vector<Row> rowsOf(int count)
{
    std::vector<Row> rows(static_cast<size_t>(count));
    int perFolder = std::max(1, count / folderCount);
    for (int index = 0; index < count; ++index) {
        Row& row = rows[size_t(index)];
        row.folder = folderOf(index / perFolder);
        // Unique within the folder: the index is part of every name but the cameras' wrapped
        // counters, which never repeat inside a folder of fewer than 10,000 items.
        row.name = nameOf(index);
        row.stem = row.name.substr(0, row.name.rfind('.'));
        row.mediaType = MediaTypeImage;
        row.width = 6000 - index % 7 * 250;
        row.height = 4000 - index % 5 * 250;
        row.size = 2'000'000 + index % 9973 * 1000LL;
        row.rate = index % 6;
        int year = 2005 + index % 19;
        row.created = Date { 1 + index % 28, 1 + index % 12, year, index % 60, index % 60, index % 24 };
        row.modified = Date { 1 + index % 28, 1 + (index + 3) % 12, year + 1, index % 60, (index + 7) % 60, index % 24 };
        row.person = people[index % 8];
        row.place = places[index % 9];
        row.project = "Project " + std::to_string(index % 40);
    }
    return rows;
}

double residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Objects nobody holds are deleted now and the heap's free pages go back to the system: a load
// after this meets fresh memory, as a program's first load does, whichever side ran before it.
void returnFreedMemory()
{
    ObjectPool::shared().deleteUnheldNow();
    malloc_trim(0);
}

double trimmedResidentBytes()
{
    Object::flushPool();
    malloc_trim(0);
    return residentBytes();
}

// Seconds of one run of `job`.
double timed(const std::function<void()>& job)
{
    auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of `runs` runs; `between` runs untimed before each run but the first.
double medianTime(int runs, const std::function<void()>& job, const std::function<void()>& between = [] {})
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (run > 0)
            between();
        times.push_back(timed(job));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// --- Ours

MediaBrowserGroup* smartGroup(MediaBrowserLibrary* catalogue, const char* name, MediaFileFindConditionBlockField condition)
{
    auto* group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    group->name = String(name);
    group->type = SMARTGROUP;
    MediaFileFindConditionBlock block;
    block.Conditions = { std::move(condition) };
    group->conditions = { block };
    catalogue->rootGroup()->appendSubgroup(group);
    return group;
}

MediaBrowserLibrary* catalogueOf(const std::vector<Row>& rows)
{
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->retain();
    catalogue->setLoadState(LibraryLoaded);
    catalogue->registerUserMetadataField(String("Person"), false, false);
    catalogue->registerUserMetadataField(String("Place"), false, false);
    catalogue->registerUserMetadataField(String("Project"), false, false);
    auto* all = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    all->name = String("All");
    catalogue->rootGroup()->appendSubgroup(all);
    for (const Row& row : rows) {
        auto* offered = new MediaBrowserFile;
        offered->setURL(String((row.folder + "/" + row.name).c_str()), false);
        MediaBrowserFile* item = catalogue->subscribeFile(offered, false);
        item->retain();
        all->content[item->urlID()] = item;
        item->mediaType = row.mediaType;
        item->width = row.width;
        item->height = row.height;
        item->fileSize = row.size;
        item->rate = row.rate;
        item->creationDate = row.created;
        item->modifDate = row.modified;
        item->userMetadata[0] = MBMetadata::stringToKey(String(row.person.c_str()));
        item->userMetadata[1] = MBMetadata::stringToKey(String(row.place.c_str()));
        item->userMetadata[2] = MBMetadata::stringToKey(String(row.project.c_str()));
    }
    return catalogue;
}

constexpr int droppedCount = 10'000;

// A group holding every item but each tenth of the first 100,000, which a drop then brings
// (merged in, as the drop paths do) and a removal takes out again (one pass). The seconds of
// each.
std::pair<double, double> dropAndRemove(MediaBrowserLibrary* catalogue)
{
    auto* group = new MediaBrowserGroup(catalogue, catalogue->rootGroup());
    group->name = String("Picked");
    catalogue->rootGroup()->appendSubgroup(group);
    std::vector<MediaBrowserFile*> dropped;
    {
        FileMapAdditions held(group->content);
        int index = 0;
        for (auto& [urlID, item] : catalogue->items()) {
            if (index++ % 10 == 0 && int(dropped.size()) < droppedCount) {
                dropped.push_back(item);
                continue;
            }
            item->retain();
            ++item->nGroup;
            held.add(urlID, item);
        }
    }
    double drop = timed([&] {
        FileMapAdditions added(group->content);
        for (MediaBrowserFile* item : dropped) {
            if (added.holds(item->urlID()))
                continue;
            MediaBrowserFile* own = catalogue->subscribeFile(item, false);
            own->retain();
            added.add(own->urlID(), own);
        }
    });
    double removal = timed([&] {
        std::vector<int> ids;
        for (MediaBrowserFile* item : dropped)
            ids.push_back(item->urlID());
        std::vector<MediaBrowserFile*> gone;
        group->content.eraseIf([&](const auto& entry) {
            bool leaving = std::binary_search(ids.begin(), ids.end(), entry.first);
            if (leaving) {
                catalogue->unsubscribeFile(entry.second);
                gone.push_back(entry.second);
            }
            return leaving;
        });
        for (MediaBrowserFile* item : gone)
            item->release();
    });
    if (group->content.size() + dropped.size() != catalogue->items().size())
        std::abort();
    group->cleanup();
    catalogue->rootGroup()->removeSubgroup(group);
    return { drop, removal };
}

size_t rebuilt(MediaBrowserGroup* group)
{
    group->smartRebuild = true;
    group->rebuildSmartFolder();
    return group->content.size();
}

void endCatalogue(MediaBrowserLibrary* catalogue)
{
    catalogue->terminate();
    catalogue->release();
}

// --- SQLite

void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void execute(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

long long secondsOf(const Date& date)
{
    return ((((date.year * 12LL + date.month) * 31 + date.day) * 24 + date.hour) * 60 + date.minute) * 60 + date.second;
}

void sqliteSave(const std::string& path, const std::vector<Row>& rows)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    execute(db,
        "CREATE TABLE items (id INTEGER PRIMARY KEY, folder TEXT, name TEXT, type INTEGER, width INTEGER, "
        "height INTEGER, size INTEGER, rate INTEGER, created INTEGER, modified INTEGER, person TEXT, place TEXT, "
        "project TEXT)");
    execute(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO items VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr), db);
    long long id = 0;
    for (const Row& row : rows) {
        sqlite3_bind_int64(insert, 1, ++id);
        sqlite3_bind_text(insert, 2, row.folder.c_str(), int(row.folder.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, row.stem.c_str(), int(row.stem.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, row.mediaType);
        sqlite3_bind_int(insert, 5, row.width);
        sqlite3_bind_int(insert, 6, row.height);
        sqlite3_bind_int64(insert, 7, row.size);
        sqlite3_bind_int(insert, 8, row.rate);
        sqlite3_bind_int64(insert, 9, secondsOf(row.created));
        sqlite3_bind_int64(insert, 10, secondsOf(row.modified));
        sqlite3_bind_text(insert, 11, row.person.c_str(), int(row.person.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 12, row.place.c_str(), int(row.place.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 13, row.project.c_str(), int(row.project.size()), SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execute(db, "COMMIT");
    sqlite3_close(db);
}

std::string columnText(sqlite3_stmt* statement, int column)
{
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// Every row, into `rows`.
void sqliteLoad(const std::string& path, std::vector<Row>& rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM items", -1, &select, nullptr), db);
    while (sqlite3_step(select) == SQLITE_ROW) {
        Row& row = rows.emplace_back();
        row.folder = columnText(select, 1);
        row.stem = columnText(select, 2);
        row.mediaType = sqlite3_column_int(select, 3);
        row.width = sqlite3_column_int(select, 4);
        row.height = sqlite3_column_int(select, 5);
        row.size = sqlite3_column_int64(select, 6);
        row.rate = sqlite3_column_int(select, 7);
        row.created.second = int(sqlite3_column_int64(select, 8));
        row.modified.second = int(sqlite3_column_int64(select, 9));
        row.person = columnText(select, 10);
        row.place = columnText(select, 11);
        row.project = columnText(select, 12);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The ids of the rows a query selects.
size_t sqliteSelect(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &select, nullptr), db);
    std::vector<long long> ids;
    while (sqlite3_step(select) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(select, 0));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ids.size();
}

struct Job {
    const char* name;
    double ours { 0 };
    double sqlite { 0 };
};

void report(benchmark::State& state, const Job& job, int count)
{
    std::string name = job.name;
    state.counters[name + "_ms"] = job.ours * 1e3;
    state.counters[name + "_sqlite_ms"] = job.sqlite * 1e3;
    state.counters[name + "_ratio"] = job.ours / job.sqlite;
    state.counters[name + "_ns_per_item"] = job.ours * 1e9 / count;
}

// A first load runs in a process of its own: this benchmark again, told by these what to load
// and where to write its seconds.
constexpr const char* firstLoadSideVariable = "CATALOGUE_BENCH_FIRST_LOAD_SIDE";
constexpr const char* firstLoadFileVariable = "CATALOGUE_BENCH_FIRST_LOAD_FILE";
constexpr const char* firstLoadResultVariable = "CATALOGUE_BENCH_FIRST_LOAD_RESULT";

// In the process of a first load: loads the file once and writes the seconds it took.
bool ranAsFirstLoad(benchmark::State& state)
{
    const char* side = getenv(firstLoadSideVariable);
    if (!side)
        return false;
    const std::string file = getenv(firstLoadFileVariable);
    for (auto _ : state) {
        size_t loaded = 0;
        double seconds = timed([&] {
            if (std::string(side) == "sqlite") {
                std::vector<Row> rows;
                sqliteLoad(file, rows);
                loaded = rows.size();
            } else {
                auto* catalogue = new MediaBrowserLibrary;
                catalogue->retain();
                if (catalogue->load(String(file.c_str()), String()))
                    loaded = catalogue->items().size();
            }
        });
        if (loaded == size_t(state.range(0)))
            std::ofstream(getenv(firstLoadResultVariable)) << seconds;
    }
    return true;
}

// The median seconds of three first loads of `file`, each in a process of its own; 0 when one
// fails.
double firstLoadSeconds(const char* side, const std::string& file, int count, const std::filesystem::path& folder)
{
    const std::string result = (folder / "first-load").string();
    setenv(firstLoadSideVariable, side, 1);
    setenv(firstLoadFileVariable, file.c_str(), 1);
    setenv(firstLoadResultVariable, result.c_str(), 1);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        std::filesystem::remove(result);
        double seconds = 0;
        if (bench::spawnAndWait({ "/proc/self/exe", "--benchmark_filter=catalogueAgainstSQLite/" + std::to_string(count) + "/" }))
            std::ifstream(result) >> seconds;
        times.push_back(seconds);
    }
    unsetenv(firstLoadSideVariable);
    unsetenv(firstLoadFileVariable);
    unsetenv(firstLoadResultVariable);
    std::sort(times.begin(), times.end());
    return times.front() > 0 ? times[1] : 0;
}

void catalogueAgainstSQLite(benchmark::State& state)
{
    if (ranAsFirstLoad(state))
        return;
    const int count = int(state.range(0));
    const int runs = count > 200'000 ? 1 : 3;
    // Loads are medians at both sizes, each on fresh memory: the two sizes compare.
    const int loadRuns = 3;
    // The queries are short and memory-bound, so the load of a shared machine moves them most:
    // more runs steady their medians.
    const int queryRuns = count > 200'000 ? 3 : 15;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("catalogue-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string ourFile = (folder / "Bench.tyd").string();
    const std::string sqliteFile = (folder / "bench.sqlite").string();
    std::vector<Row> rows = rowsOf(count);
    const std::string like = std::string("SELECT id FROM items WHERE name LIKE '%") + nameNeedle + "%'";
    const std::string where = "SELECT id FROM items WHERE rate > " + std::to_string(rateAbove);

    for (auto _ : state) {
        Job save { "save" }, load { "load" }, firstLoad { "first_load" }, named { "name_contains" }, numeric { "rate_above" };
        double before = trimmedResidentBytes();
        MediaBrowserLibrary* catalogue = catalogueOf(rows);
        double built = trimmedResidentBytes();
        state.counters["bytes_per_item"] = (built - before) / count;

        MediaBrowserGroup* byName = smartGroup(catalogue, "Cameras",
            MediaFileFindConditionBlockField::of(StaticMetadata_Name, 1, String(nameNeedle)));
        MediaBrowserGroup* byRate = smartGroup(catalogue, "Best",
            MediaFileFindConditionBlockField::of(StaticMetadata_Rate, 7, String(std::to_string(rateAbove).c_str())));
        // The first pass makes each item's empty metadata record, as the store would give it.
        auto [drop, removal] = dropAndRemove(catalogue);
        state.counters["drop_10k_ms"] = drop * 1e3;
        state.counters["remove_10k_ms"] = removal * 1e3;
        size_t ourNamed = rebuilt(byName);
        size_t ourRated = rebuilt(byRate);
        named.ours = medianTime(queryRuns, [&] { rebuilt(byName); });
        numeric.ours = medianTime(queryRuns, [&] { rebuilt(byRate); });

        save.ours = medianTime(runs, [&] {
            if (!catalogue->saveDirect(String(ourFile.c_str())))
                state.SkipWithError("the catalogue was not saved");
        });
        returnFreedMemory();
        double beforeLoad = residentBytes();
        MediaBrowserLibrary* copy = nullptr;
        load.ours = medianTime(loadRuns, [&] {
            copy = new MediaBrowserLibrary;
            copy->retain();
            if (!copy->load(String(ourFile.c_str()), String()))
                state.SkipWithError("the catalogue was not loaded");
        }, [&] {
            // The last copy goes before the next load is timed, not on the deletion thread during it.
            endCatalogue(copy);
            returnFreedMemory();
        });
        if (runs == 1)
            state.counters["loaded_bytes_per_item"] = (trimmedResidentBytes() - beforeLoad) / count;
        size_t loadedItems = copy->items().size();
        endCatalogue(copy);
        endCatalogue(catalogue);
        // Neither is deleted while SQLite's side is timed.
        returnFreedMemory();

        size_t sqliteRows = 0, sqliteNamed = 0, sqliteRated = 0;
        save.sqlite = medianTime(runs, [&] { sqliteSave(sqliteFile, rows); });
        std::vector<Row> loadedRows;
        returnFreedMemory();
        double beforeSQLiteLoad = residentBytes();
        load.sqlite = medianTime(loadRuns, [&] {
            sqliteLoad(sqliteFile, loadedRows);
            sqliteRows = loadedRows.size();
        }, [&] {
            std::vector<Row>().swap(loadedRows);
            returnFreedMemory();
        });
        double sqliteBytesPerItem = (trimmedResidentBytes() - beforeSQLiteLoad) / count;
        state.counters["sqlite_bytes_per_item"] = sqliteBytesPerItem;
        state.counters["bytes_ratio"] = state.counters["bytes_per_item"] / sqliteBytesPerItem;
        if (runs == 1)
            state.counters["loaded_bytes_ratio"] = state.counters["loaded_bytes_per_item"] / sqliteBytesPerItem;
        firstLoad.ours = firstLoadSeconds("ours", ourFile, count, folder);
        firstLoad.sqlite = firstLoadSeconds("sqlite", sqliteFile, count, folder);
        if (firstLoad.ours == 0 || firstLoad.sqlite == 0)
            state.SkipWithError("a first load failed");
        named.sqlite = medianTime(queryRuns, [&] { sqliteNamed = sqliteSelect(sqliteFile, like.c_str()); });
        numeric.sqlite = medianTime(queryRuns, [&] { sqliteRated = sqliteSelect(sqliteFile, where.c_str()); });

        if (loadedItems != size_t(count) || sqliteRows != size_t(count) || ourNamed != sqliteNamed
            || ourRated != sqliteRated || ourNamed == 0 || ourRated == 0)
            state.SkipWithError("the two sides disagree on the rows");
        state.counters["name_contains_items"] = double(ourNamed);
        state.counters["rate_above_items"] = double(ourRated);
        for (const Job& job : { save, load, firstLoad, named, numeric })
            report(state, job, count);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(catalogueAgainstSQLite)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
