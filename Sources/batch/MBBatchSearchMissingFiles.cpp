#include "batch/MBBatchSearchMissingFiles.h"

#include "batch/BatchPaths.h"
#include "batch/MBBatchApplyMetadata.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/FileSystemPath.h"
#include "core/List.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/File.h"
#include "ui/RootView.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace orvel {

namespace {

// Whether the item of a catalogue path is on disk: a file, or an image sequence's folder.
bool isPresent(const String& catalogPath)
{
    String cleaned = diskPathOf(catalogPath);
    return File::exists(cleaned) || (cleaned != catalogPath && File::dirExists(cleaned));
}

// Every rest of the path after one of its "/", longest first.
std::vector<String> tailsOf(const String& path, bool isSequence)
{
    std::vector<String> tails;
    int length = path.length();
    for (int slash = path.find("/", 0, -1); slash >= 0 && slash + 1 < length; slash = path.find("/", slash + 1, -1))
        tails.push_back(path.subString(slash + 1, -1));
    // The marker alone would name every searched folder as the sequence.
    if (isSequence && !tails.empty() && tails.back() == imageSequenceMarker + 1)
        tails.pop_back();
    return tails;
}

// The folder's identity on disk, so that a link back up the tree is walked once.
String resolvedFolder(const String& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(stringToPOSIX(path)), error);
    return error ? path : decodeFileSystemName(resolved.native());
}

} // namespace

bool comparePathByLevel(const SearchFolder& a, const SearchFolder& b) { return a.first < b.first; }

const BatchJobLook MBBatchSearchMissingFiles::look { 450, 240, 444, 454, { 100, 40, 370, 60 }, 160, 455, 451, 452,
    453 };

MBBatchSearchMissingFiles::MBBatchSearchMissingFiles(View* parent, MediaBrowserLibrary* library, List& items)
    : MBBatchJob(parent, library, items, look)
{
}

MBBatchSearchMissingFiles::~MBBatchSearchMissingFiles() = default;

void MBBatchSearchMissingFiles::startCopy() { startSearch(); }

void MBBatchSearchMissingFiles::startSearch() { startWorker(); }

void MBBatchSearchMissingFiles::addPath(String path, std::vector<SearchFolder>& folders)
{
    std::vector<String> visited;
    walk(path, folders, visited);
}

void MBBatchSearchMissingFiles::walk(const String& path, std::vector<SearchFolder>& folders, std::vector<String>& visited)
{
    String identity = resolvedFolder(path);
    if (std::find(visited.begin(), visited.end(), identity) != visited.end())
        return;
    visited.push_back(identity);
    folders.emplace_back(path.countChar('/'), path);

    std::vector<String> names;
    if (!File::folderItems(path, names))
        return;
    for (const String& name : names) {
        String child = pathInFolder(path, name);
        if (File::isFolder(child))
            walk(child, folders, visited);
        if (shouldStop())
            return;
    }
}

String MBBatchSearchMissingFiles::findCandidate(const String& path, long long size,
    const std::vector<SearchFolder>& folders) const
{
    bool isSequence = false;
    diskPathOf(path, &isSequence);
    for (const String& tail : tailsOf(path, isSequence)) {
        for (const SearchFolder& folder : folders) {
            String candidate = pathInFolder(folder.second, tail);
            if (!isPresent(candidate))
                continue;
            if (size > 0 && File::fileSize(diskPathOf(candidate)) != size)
                continue;
            return candidate;
        }
    }
    return String();
}

bool MBBatchSearchMissingFiles::relink(int index, const String& oldPath, const String& newPath, List& toWrite)
{
    MediaServer* server = MediaServer::server();
    int urlID = server->urlToID(oldPath, false);
    library->mediaShouldNotBeUsedAnymore(urlID);
    // Nothing moves on disk: the server only re-keys the id and the preview to the new path.
    if (!server->startMovingMediaPath(urlID, oldPath, newPath))
        return false;
    server->endMovingMediaPath(urlID, oldPath, newPath, true);
    library->mediaMoved(newPath, urlID);
    // The record followed the id to the new path.
    addLeftEdits(urlID, newPath, toWrite);

    Object* object = items->objectAtPos(index);
    if (auto* item = dynamic_cast<MediaBrowserFile*>(object))
        MediaBrowserLibrary::needPreview(item, true);
    if (object)
        object->release();
    return true;
}

void MBBatchSearchMissingFiles::addLeftEdits(int urlID, const String& path, List& toWrite)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    bool isSequence = false;
    diskPathOf(path, &isSequence);
    // Nothing is written into an image sequence's folder.
    if (!store || isSequence)
        return;
    MBMetadata* record = store->metadataForURL(urlID);
    if (!record && !store->requireMetadataNow(&record, urlID))
        return;
    if (!record)
        return;
    if (!record->unwrittenFields.empty()) {
        // Detached, carrying the record, as the panels hand items to the writer.
        auto* detached = new MediaBrowserFile;
        detached->setURL(path, false);
        detached->setMetadata(record);
        detached->fileSize = std::max(0LL, File::fileSize(diskPathOf(path)));
        toWrite.add(detached);
    }
    record->release();
}

void MBBatchSearchMissingFiles::writeLeftEdits(List& toWrite)
{
    // A catalogue being closed writes nothing more; the edits stay marked in the records.
    if (toWrite.length() == 0 || abortWorkingThreadsFor.load() == library)
        return;
    if (RootView* root = rootView())
        new MBBatchApplyMetadata(root, library, toWrite);
}

void MBBatchSearchMissingFiles::runBody(std::vector<String>& failures)
{
    auto* toWrite = new List;
    toWrite->retain();
    searchItems(failures, *toWrite);
    // An aborted search still writes into the files it found.
    writeLeftEdits(*toWrite);
    toWrite->release();
}

void MBBatchSearchMissingFiles::searchItems(std::vector<String>& failures, List& toWrite)
{
    std::vector<SearchFolder> folders;
    addPath(destination, folders);
    std::sort(folders.begin(), folders.end(), comparePathByLevel);

    std::set<String, StringLess> searched;
    int count = itemCount();
    for (int i = 0; i < count; ++i) {
        ItemFacts facts = factsOfItem(i);
        if (facts.path.isEmpty() || searched.count(facts.path) || isPresent(facts.path))
            continue;
        showCurrentFile(facts.path);
        searched.insert(facts.path);

        String found = findCandidate(facts.path, facts.size, folders);
        if (found.isEmpty() || !relink(i, facts.path, found, toWrite))
            failures.push_back(facts.path);

        showProgress(i, count);
        if (shouldStop())
            return;
    }
}

} // namespace orvel
