#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "catalog/CatalogTestSupport.h"
#include "core/List.h"
#include "batch/MediaRelink.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/PreviewDB.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/PreviewMetadata.h"
#include "metadata/XMPManager.h"
#include "webexport/MBHTMLModel.h"
#include "core/FormattedStream.h"
#include "core/Object.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"
#include "thesaurus/MBThesaurus.h"
#include "core/Data.h"
#include "core/Dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Crash trials: a child process runs one writer in a loop, each turn writing the next version
// of its file, and is killed with SIGKILL at a random moment. The file must then open as one
// complete version, never damaged nor gone. CRASH_TRIALS sets the trials per writer
// (scripts/crash-trials); the default keeps the test suite quick.

extern char** environ;

using namespace orvel;

namespace {

namespace fs = std::filesystem;

// The bytes of a version: its number, then a run whose length and byte depend on it, so that a
// mix of two versions, a cut and stale bytes all show.
std::string versionBytes(int version)
{
    std::string bytes = std::to_string(version) + ":";
    bytes.append(size_t(300 + (version * 7919) % 20000), char('a' + version % 26));
    return bytes;
}

// The version the bytes hold, or -1 when they hold none whole.
int versionIn(const std::string& bytes)
{
    size_t colon = bytes.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 9)
        return -1;
    int version = std::atoi(bytes.substr(0, colon).c_str());
    return version > 0 && bytes == versionBytes(version) ? version : -1;
}

// A short version text, for fields of limited length.
std::string shortVersionBytes(int version)
{
    return std::to_string(version) + ":" + std::string(size_t(5 + version % 40), char('a' + version % 26));
}

// The version of the first whole version text (made by `bytesOf`) inside a larger text, or -1.
// Scanned by hand: the library's regular expressions recurse once a character and overflow the
// stack on long texts under the address sanitizer.
int versionInText(const std::string& text, std::string (*bytesOf)(int) = versionBytes)
{
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    auto letter = [&](size_t at) { return at < text.size() && text[at] >= 'a' && text[at] <= 'z'; };
    for (size_t start = 0; start < text.size(); ++start) {
        if (!digit(start) || (start > 0 && digit(start - 1)))
            continue;
        size_t colon = start;
        while (digit(colon))
            ++colon;
        if (colon >= text.size() || text[colon] != ':' || !letter(colon + 1))
            continue;
        size_t end = colon + 1;
        while (letter(end))
            ++end;
        std::string candidate = text.substr(start, end - start);
        int version = std::atoi(candidate.c_str());
        if (version > 0 && candidate == bytesOf(version))
            return version;
    }
    return -1;
}

struct Writer {
    // Writes version `version` of the file(s) under `folder`.
    std::function<void(const std::string& folder, int version)> write;
    // The version the file(s) under `folder` hold, or -1 when they are damaged or missing.
    std::function<int(const std::string& folder)> read;
};

constexpr uint32_t trialChunkType = fourCC("TRIA");

void writeContainer(const std::string& path, const std::string& headerPath, int version)
{
    File file;
    if (!file.open(String(path.c_str()), FileReadWrite, true, false))
        std::abort();
    {
        FormattedStream container(&file, String(headerPath.c_str()));
        container.openChunk(trialChunkType, 1);
        std::string bytes = versionBytes(version);
        container.setSize(0);
        container.write(bytes.data(), static_cast<long long>(bytes.size()));
    }
    file.syncToDisk();
    file.close();
}

int readContainer(const std::string& path, const std::string& headerPath)
{
    File file;
    if (!file.open(String(path.c_str()), FileReadWrite, false, false))
        return -1;
    FormattedStream container(&file, String(headerPath.c_str()));
    if (container.refusesWrites())
        return -1;
    container.openChunk(trialChunkType, 1);
    std::string bytes(size_t(container.size()), '\0');
    container.setPosition(0, StreamFromStart);
    if (container.read(bytes.data(), static_cast<long long>(bytes.size())) != static_cast<long long>(bytes.size()))
        return -1;
    return versionIn(bytes);
}

// A keyword tree whose first word is the version and whose size depends on it.
std::string thesaurusText(int version)
{
    std::string text = std::to_string(version) + "\n";
    for (int i = 0; i < 1 + (version * 37) % 400; ++i)
        text += "\tword" + std::to_string(i) + "\n\t\tnested" + std::to_string(version) + "\n";
    return text;
}

void writeThesaurus(const std::string& path, int version)
{
    MBThesaurus thesaurus;
    std::string text = thesaurusText(version);
    Data tab(text.data(), static_cast<long long>(text.size()), false);
    tab.setPosition(0, StreamFromStart);
    thesaurus.tabDeserializeFromStream(tab, false);
    std::string error;
    if (!thesaurus.writeFile(String(path.c_str()), &error))
        std::abort();
}

int readThesaurus(const std::string& path)
{
    MBThesaurus thesaurus;
    std::string error;
    if (!thesaurus.readFile(String(path.c_str()), &error))
        return -1;
    Data tab;
    thesaurus.tabSerializeToStream(tab);
    std::string text(reinterpret_cast<const char*>(tab.bytes()), size_t(tab.size()));
    int version = std::atoi(text.c_str());
    return version > 0 && text == thesaurusText(version) ? version : -1;
}

// A catalogue whose one group is named after the version and holds as many items as it says.
void writeCatalogue(const std::string& path, int version)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Trial");
    std::vector<std::string> paths;
    for (int i = 0; i < 1 + version % 50; ++i)
        paths.push_back("/photos/" + std::to_string(version) + "/" + std::to_string(i) + ".jpg");
    std::vector<const char*> texts;
    for (const std::string& path : paths)
        texts.push_back(path.c_str());
    addGroup(catalogue, catalogue->rootGroup(), std::to_string(version).c_str(), texts);
    bool saved = catalogue->saveDirect(String(path.c_str()));
    catalogue->terminate();
    catalogue->release();
    if (!saved)
        std::abort();
}

int readCatalogue(const std::string& path)
{
    MediaBrowserLibrary* catalogue = newCatalogue("Trial");
    int version = -1;
    if (catalogue->load(String(path.c_str()), String()) && catalogue->rootGroup()->subgroups.size() == 1) {
        MediaBrowserGroup* group = catalogue->rootGroup()->subgroups.front();
        int named = std::atoi(group->name.asCString().c_str());
        if (named > 0 && group->content.size() == size_t(1 + named % 50))
            version = named;
    }
    catalogue->terminate();
    catalogue->release();
    MediaBrowserLibrary::terminateAll();
    return version;
}

MetadataFields cityOf(int version)
{
    return { { StaticMetadata_PSCITY, MBMetadata::stringToKey(String(versionBytes(version).c_str())) } };
}

// The photograph the XMP writers update, made once by ImageMagick.
const std::string& photograph()
{
    static const std::string path = [] {
        std::string made = fs::temp_directory_path() / ("crash-trial-photo-" + std::to_string(getpid()) + ".jpg");
        std::string command = "convert -size 64x48 gradient:red-blue '" + made + "'";
        if (std::system(command.c_str()) != 0)
            made.clear();
        return made;
    }();
    return path;
}

std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isWholeJPEG(const std::string& path)
{
    std::string bytes = contentsOf(path);
    return bytes.size() > 4 && bytes.compare(0, 2, "\xFF\xD8") == 0 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

// The photograph moves between the trial folder and a folder on another file system (the copy
// path of a move) and back; every copy that exists must be whole, and one must exist.
std::string otherFileSystemFolder(const std::string& folder)
{
    return "/dev/shm/crash-trial-" + fs::path(folder).filename().string();
}

void movePhotograph(const std::string& folder, int version)
{
    std::string here = folder + "/photo.jpg";
    std::string there = otherFileSystemFolder(folder) + "/photo.jpg";
    fs::create_directories(otherFileSystemFolder(folder));
    bool away = version % 2 == 1;
    if (!File::moveFile(String((away ? here : there).c_str()), String((away ? there : here).c_str())))
        std::abort();
}

int photographCopies(const std::string& folder)
{
    std::string original = contentsOf(photograph());
    int whole = 0;
    bool damaged = false;
    for (const std::string& path : { folder + "/photo.jpg", otherFileSystemFolder(folder) + "/photo.jpg" }) {
        if (!fs::exists(path))
            continue;
        if (contentsOf(path) == original)
            ++whole;
        else
            damaged = true;
    }
    fs::remove_all(otherFileSystemFolder(folder));
    return whole > 0 && !damaged ? 1 : -1;
}

// A large file is copied again and again, as a batch copy does it, the last copy erased first:
// a copy under its final name is whole, whatever moment the kill came at.
std::string largeOriginal(const std::string& folder) { return folder + "/large.bin"; }
std::string largeCopy(const std::string& folder) { return folder + "/copies/large.bin"; }

void copyLargeFile(const std::string& folder, int version)
{
    if (version == 1) {
        std::string bytes;
        for (int i = 0; bytes.size() < (8u << 20); ++i)
            bytes += versionBytes(i);
        std::ofstream(largeOriginal(folder), std::ios::binary) << bytes;
        fs::create_directories(folder + "/copies");
    }
    fs::remove(largeCopy(folder));
    if (!File::copyFile(String(largeOriginal(folder).c_str()), String(largeCopy(folder).c_str())))
        std::abort();
}

// The next copy into the folder, in a run of its own, takes away the killed copy's part file.
bool copiesAgainLeavingOnlyTheCopy(const std::string& folder)
{
    fs::remove(largeCopy(folder));
    if (!File::copyFile(String(largeOriginal(folder).c_str()), String(largeCopy(folder).c_str())))
        return false;
    return listingBytes(folder + "/copies") == std::vector<std::string> { "large.bin" };
}

int largeCopies(const std::string& folder)
{
    bool whole = !fs::exists(largeCopy(folder)) || contentsOf(largeCopy(folder)) == contentsOf(largeOriginal(folder));
    whole = whole && copiesAgainLeavingOnlyTheCopy(folder);
    fs::remove_all(folder + "/copies");
    fs::remove(largeOriginal(folder));
    return whole ? 1 : -1;
}

// The metadata store keeps the record of one file, whose city is the version. The first
// version is saved by closing the store; the later ones by its shard thread, in the background.
const char* const shardTrialPath = "/photos/trial.jpg";

void writeMetadataShard(const std::string& folder, int version)
{
    if (version == 1)
        MBMetadataDatabase::initWithPath(String(folder.c_str()));
    auto* record = new MBMetadata;
    record->fields = cityOf(version);
    int urlID = MediaServer::server()->urlToID(String(shardTrialPath), false);
    MBMetadataDatabase::mainDatabase()->setMetadataForURL(urlID, record);
    if (version == 1) {
        MBMetadataDatabase::cleanup();
        MBMetadataDatabase::initWithPath(String(folder.c_str()));
    }
}

int readMetadataShard(const std::string& folder)
{
    MBMetadataDatabase::initWithPath(String(folder.c_str()));
    MBMetadata* record = nullptr;
    int urlID = MediaServer::server()->urlToID(String(shardTrialPath), false);
    MBMetadataDatabase::mainDatabase()->requireMetadataNow(&record, urlID);
    int version = -1;
    if (record) {
        auto city = record->fields.find(StaticMetadata_PSCITY);
        if (city != record->fields.end())
            version = versionIn(MBMetadata::keyToString(city->second).asCString());
        record->release();
    }
    if (!MBMetadataDatabase::mainDatabase()->problems().empty())
        version = -1;
    MBMetadataDatabase::cleanup();
    MediaServer::cleanup();
    return version;
}

// The preview database holds the photograph's record, whose picture and size are the version.
class SilentPreviewCache : public MediaPreviewCache {
public:
    void previewArrived(String, MediaPreview*) override { }
    void newPreviewCached(String, MediaPreview*, std::vector<PreviewMetadata>*) override { }
};

MediaPreview* previewOfVersion(int version)
{
    auto* record = new MediaPreview;
    record->retain();
    record->mediaType = MediaTypeImage;
    record->width = version;
    record->height = 1 + version % 1000;
    int side = 16 + version % 200;
    record->pictureWidth = side;
    record->pictureHeight = side;
    auto* canvas = new Canvas;
    canvas->setSize(side, side);
    std::fill_n(canvas->lockPixels(false), side * side, uint32_t(version));
    canvas->unlockPixels();
    record->setCanvas(canvas);
    return record;
}

void writePreviewDatabase(const std::string& folder, int version)
{
    static PreviewDB* database = new PreviewDB(String((folder + "/PreviewDatabase3.tyc").c_str()));
    static SilentPreviewCache* cache = new SilentPreviewCache;
    MediaPreview* record = previewOfVersion(version);
    database->addPreview(String((folder + "/photo.jpg").c_str()), record, nullptr, nullptr, cache);
    record->release();
    // The header reaches the disk on a timer, and a kill before it keeps the state of the last
    // one: every few versions it is written, so that kills land in header writes too.
    if (version % 5 == 1)
        database->writeHeaderDB();
}

int readPreviewDatabase(const std::string& folder)
{
    int version = -1;
    {
        PreviewDB database(String((folder + "/PreviewDatabase3.tyc").c_str()));
        auto* cache = new SilentPreviewCache;
        MediaPreview* record = database.problem().empty()
            ? database.findPreview(String((folder + "/photo.jpg").c_str()), cache)
            : nullptr;
        if (record && record->canvas) {
            int stored = record->width;
            Canvas* canvas = record->canvas;
            int side = 16 + stored % 200;
            const uint32_t* pixels = canvas->lockPixels(true);
            bool whole = canvas->width() >= side && canvas->height() >= side && record->height == 1 + stored % 1000;
            for (int row = 0; whole && row < side; ++row)
                for (int column = 0; whole && column < side; ++column)
                    whole = pixels[row * canvas->width() + column] == uint32_t(stored);
            canvas->unlockPixels();
            version = whole && stored > 0 ? stored : -1;
        }
        if (record)
            record->release();
        deleteObject(cache);
    }
    MediaServer::cleanup();
    return version;
}

// The photograph and its sidecar are renamed back and forth in their folder, the way a batch
// rename does it; each must exist once, whole, under one of the two names.
const char* const renamedNames[2][2] = { { "photo.jpg", "photo.xmp" }, { "renamed.jpg", "renamed.xmp" } };

void renamePhotograph(const std::string& folder, int version)
{
    static MediaBrowserLibrary* catalogue = [] {
        auto* made = new MediaBrowserLibrary;
        made->setName(String("Trial"));
        made->retain();
        return made;
    }();
    if (version == 1)
        std::ofstream(folder + "/photo.xmp") << versionBytes(1);
    const char* from = renamedNames[(version + 1) % 2][0];
    const char* to = renamedNames[version % 2][0];
    String source((folder + "/" + from).c_str()), destination((folder + "/" + to).c_str());
    RelinkOutcome outcome = moveCataloguedFile(catalogue, source, destination, source, destination);
    if (!outcome.moved || outcome.sidecarFailed)
        std::abort();
}

int renamedCopies(const std::string& folder)
{
    std::string photograph = contentsOf(::photograph());
    int photographs = 0, sidecars = 0;
    for (const auto& names : renamedNames) {
        std::string image = folder + "/" + names[0], sidecar = folder + "/" + names[1];
        if (fs::exists(image))
            photographs += contentsOf(image) == photograph ? 1 : 100;
        if (fs::exists(sidecar))
            sidecars += versionIn(contentsOf(sidecar)) == 1 ? 1 : 100;
    }
    MediaServer::cleanup();
    return photographs == 1 && sidecars == 1 ? 1 : -1;
}

void usePreferencesIn(const std::string& folder)
{
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setApplicationNames("Quillframe", "Tessaly");
}

const std::map<std::string, Writer>& writers()
{
    static const std::map<std::string, Writer> all {
        { "container",
            { [](const std::string& folder, int version) { writeContainer(folder + "/Store.db", "", version); },
                [](const std::string& folder) { return readContainer(folder + "/Store.db", ""); } } },
        { "container-side-header",
            { [](const std::string& folder, int version) {
                 writeContainer(folder + "/Store.db", folder + "/Store.hdr", version);
             },
                [](const std::string& folder) { return readContainer(folder + "/Store.db", folder + "/Store.hdr"); } } },
        { "thesaurus",
            { [](const std::string& folder, int version) { writeThesaurus(folder + "/Thesaurus.tyt", version); },
                [](const std::string& folder) { return readThesaurus(folder + "/Thesaurus.tyt"); } } },
        { "catalogue",
            { [](const std::string& folder, int version) {
                 MediaBrowserLibrary::setLibrariesPath(String(folder.c_str()));
                 writeCatalogue(folder + "/Trial.tyd", version);
             },
                [](const std::string& folder) {
                    MediaBrowserLibrary::setLibrariesPath(String(folder.c_str()));
                    int version = readCatalogue(folder + "/Trial.tyd");
                    MediaBrowserLibrary::setLibrariesPath(String());
                    return version;
                } } },
        { "gallery-models",
            { [](const std::string& folder, int version) {
                 usePreferencesIn(folder);
                 if (version == 1)
                     MBHTMLModel::init();
                 auto* model = dynamic_cast<Dictionary*>(MBHTMLModel::models->objectAtPosNoRetain(0));
                 if (!model)
                     std::abort();
                 model->setObject("trial", new String(versionBytes(version).c_str()));
                 MBHTMLModel::dirty = true;
                 if (!MBHTMLModel::writeModels())
                     std::abort();
             },
                [](const std::string& folder) {
                    usePreferencesIn(folder);
                    MBHTMLModel::init();
                    auto* model = dynamic_cast<Dictionary*>(MBHTMLModel::models->objectAtPosNoRetain(0));
                    int version = model ? versionIn(model->objectAsString("trial", String()).asCString()) : -1;
                    MBHTMLModel::cleanup();
                    return version;
                } } },
        { "xmp-sidecar",
            { [](const std::string& folder, int version) {
                 if (version == 1)
                     XMPManager::init();
                 if (!XMPManager::updateSidecarMetadata(String((folder + "/shot.dat").c_str()), cityOf(version), false))
                     std::abort();
             },
                [](const std::string& folder) {
                    std::string packet;
                    std::vector<PreviewMetadata> entries;
                    if (!XMPManager::extractXMP(String((folder + "/shot.dat").c_str()), packet)
                        || !XMPManager::extractToPreviewMetadata(packet.data(), int(packet.size()), entries))
                        return -1;
                    return versionInText(packet);
                } } },
        { "xmp-in-file",
            { [](const std::string& folder, int version) {
                 if (version == 1)
                     XMPManager::init();
                 // A sidecar would mean the packet did not go into the photograph.
                 if (!XMPManager::updateWithMetadata(String((folder + "/photo.jpg").c_str()), cityOf(version))
                     || fs::exists(folder + "/photo.xmp"))
                     std::abort();
             },
                [](const std::string& folder) {
                    std::string path = folder + "/photo.jpg";
                    std::string packet;
                    if (!isWholeJPEG(path) || !XMPManager::extractXMP(String(path.c_str()), packet))
                        return -1;
                    return versionInText(packet);
                } } },
        { "iptc-rewrite",
            { [](const std::string& folder, int version) {
                 MBMetadata record;
                 record.fields[StaticMetadata_IPTCKeywords] = MBMetadata::stringToKey(String(shortVersionBytes(version).c_str()));
                 if (MetadataFileWriter::write(String((folder + "/photo.jpg").c_str()), record, { StaticMetadata_IPTCKeywords })
                         .where
                     != MetadataWriteResult::Where::File)
                     std::abort();
             },
                [](const std::string& folder) {
                    std::string path = folder + "/photo.jpg";
                    return isWholeJPEG(path) ? versionInText(contentsOf(path), shortVersionBytes) : -1;
                } } },
        { "batch-copy", { copyLargeFile, largeCopies } },
        { "batch-move", { movePhotograph, photographCopies } },
        { "batch-rename", { renamePhotograph, renamedCopies } },
        { "metadata-shard", { writeMetadataShard, readMetadataShard } },
        { "preview-database", { writePreviewDatabase, readPreviewDatabase } },
        { "preferences",
            { [](const std::string& folder, int version) {
                 usePreferencesIn(folder);
                 if (version == 1)
                     Preferences::init();
                 Preferences::setStringValue("trial", String(versionBytes(version).c_str()));
                 if (!Preferences::write())
                     std::abort();
             },
                [](const std::string& folder) {
                    usePreferencesIn(folder);
                    Preferences::init();
                    int version = versionIn(Preferences::stringValue("trial", String()).asCString());
                    Preferences::cleanup();
                    return version;
                } } },
    };
    return all;
}

int trialsPerWriter()
{
    const char* text = std::getenv("CRASH_TRIALS");
    int trials = text ? std::atoi(text) : 0;
    return trials > 0 ? trials : 3;
}

// Starts this test program again as the writer's child; it writes versions until it is killed.
pid_t startWriter(const std::string& name, const std::string& folder)
{
    std::string filter = "--gtest_filter=CrashTrialChild.DISABLED_WritesUntilKilled";
    std::string program = fs::read_symlink("/proc/self/exe");
    char* argv[] = { program.data(), filter.data(), const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr };
    setenv("CRASH_TRIAL_WRITER", name.c_str(), 1);
    setenv("CRASH_TRIAL_FOLDER", folder.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("CRASH_TRIAL_WRITER");
    unsetenv("CRASH_TRIAL_FOLDER");
    return child;
}

// Waits, with a deadline, until the child has written its first version whole.
bool waitForFirstVersion(const std::string& folder, pid_t child)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(folder + "/written")) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(child, nullptr, WNOHANG) == child)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(CrashTrialChild, DISABLED_WritesUntilKilled)
{
    const char* name = std::getenv("CRASH_TRIAL_WRITER");
    const char* folder = std::getenv("CRASH_TRIAL_FOLDER");
    if (!name || !folder || !writers().contains(name))
        GTEST_SKIP() << "started by the crash trials only";
    Object::init();
    const Writer& writer = writers().at(name);
    for (int version = 1;; ++version) {
        writer.write(folder, version);
        if (version == 1)
            std::ofstream(std::string(folder) + "/written");
    }
}

TEST(CrashTrials, AKilledWriterLeavesACompleteVersion)
{
    ASSERT_FALSE(photograph().empty()) << "ImageMagick made no photograph";
    XMPManager::init();
    std::mt19937 random(std::random_device {}());
    const int trials = trialsPerWriter();
    // CRASH_TRIAL_WRITER_NAME, when set, picks one writer; CRASH_TRIAL_SHARD "i/n" picks every
    // n-th writer from the i-th, so that n processes share the writers.
    const char* only = std::getenv("CRASH_TRIAL_WRITER_NAME");
    int shard = 0, shards = 1;
    if (const char* text = std::getenv("CRASH_TRIAL_SHARD")) {
        ASSERT_TRUE(std::sscanf(text, "%d/%d", &shard, &shards) == 2 && shards > 0 && shard >= 0 && shard < shards)
            << "CRASH_TRIAL_SHARD is i/n";
    }
    int index = -1;
    for (const auto& [name, writer] : writers()) {
        if (++index % shards != shard || (only && name != only))
            continue;
        int damaged = 0;
        // The highest version found shows that the writer got past its first one.
        int latest = 0;
        for (int trial = 0; trial < trials; ++trial) {
            TemporaryFolder folder;
            if (!photograph().empty())
                fs::copy_file(photograph(), folder / "photo.jpg");
            pid_t child = startWriter(name, folder.path());
            ASSERT_GT(child, 0) << name;
            ASSERT_TRUE(waitForFirstVersion(folder.path(), child)) << name;
            // A random moment in the next turns: the kill lands anywhere in a write.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << name << ": the writer stopped by itself";
            int version = writer.read(folder.path());
            if (version < 1)
                ++damaged;
            latest = std::max(latest, version);
            EXPECT_GE(version, 1) << name << " trial " << trial;
        }
        std::printf("crash trials: %s: %d trials, %d damaged, versions up to %d\n", name.c_str(), trials, damaged, latest);
    }
    fs::remove(photograph());
}
