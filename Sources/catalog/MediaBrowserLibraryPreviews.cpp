#include "catalog/MBBuildPreviewThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/WriterLeftovers.h"
#include "core/Date.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/File.h"

#include <cstdio>
#include <vector>

namespace orvel {

void MediaBrowserLibrary::needPreview(MediaBrowserFile* item, bool keep)
{
    if (MBBuildPreviewThread* builder = previewBuilder)
        builder->addFile(item, keep);
}

void MediaBrowserLibrary::unneedAllPreviews()
{
    if (MBBuildPreviewThread* builder = previewBuilder)
        builder->unNeedAllFiles();
}

void MediaBrowserLibrary::importMissingPreviews()
{
    std::vector<MediaBrowserFile*> missing;
    lock(true);
    for (auto& [urlID, item] : m_items) {
        if (item->mediaType == MediaTypeNotImported) {
            item->firstReadPending = true;
            item->retain();
            missing.push_back(item);
        }
    }
    unlock(true);
    // Queued outside the data lock.
    for (MediaBrowserFile* item : missing) {
        needPreview(item, true);
        item->release();
    }
}

namespace {

const String imageSequenceMark("(* IMAGE SEQUENCE)");

// What the catalogue knows of a file, taken under its lock and compared with the disk outside it.
struct RecordedFile {
    int urlID;
    String path;
    long long size;
    Date modified;
};

bool changedOnDisk(const RecordedFile& recorded)
{
    long long size = File::fileSize(recorded.path);
    // A file out of reach (its volume not mounted) is not known to have changed.
    if (size < 0)
        return false;
    Date modified;
    File::dates(recorded.path, nullptr, &modified);
    return size != recorded.size || !modified.matchesGivenFields(recorded.modified);
}

} // namespace

bool MediaBrowserLibrary::recordsOneFile(int mediaType, const String& url)
{
    return mediaType != MediaTypeNotImported && !url.endsWith(imageSequenceMark);
}

void MediaBrowserLibrary::rereadChangedFiles()
{
    std::vector<RecordedFile> recorded;
    lock(false);
    recorded.reserve(m_items.size());
    for (auto& [urlID, item] : m_items) {
        // A file not read yet is read anyway. The path is copied once.
        String path = item->url();
        if (recordsOneFile(item->mediaType, path))
            recorded.push_back({ item->urlID(), std::move(path), item->fileSize, item->modifDate });
    }
    unlock(false);
    std::vector<int> changed;
    for (const RecordedFile& file : recorded)
        if (changedOnDisk(file))
            changed.push_back(file.urlID);
    if (changed.empty())
        return;
    m_rereads.expect(changed);
    // Its preview is made again from the file, which brings the file's metadata into its record.
    MediaServer* server = MediaServer::server();
    for (int urlID : changed)
        if (!server->reloadMedia(urlID, false, true))
            m_rereads.notComing(urlID);
    // Few files change between two runs: the catalogue opens once their records hold what the
    // files hold, so that no grid shows a rating a file no longer has. Reads far behind arrive
    // announced, as every other record does.
    for (int urlID : m_rereads.waitFor(MBMetadataDatabase::requireTimeout)) {
        lock(false);
        auto found = m_items.find(urlID);
        const MBMetadata* held = found != m_items.end() ? found->second->metadata() : nullptr;
        unlock(false);
        takeStoredRecord(urlID, held);
    }
}

void MediaBrowserLibrary::removeWriterLeftovers()
{
    std::vector<String> paths;
    lock(false);
    paths.reserve(m_items.size());
    for (auto& [urlID, item] : m_items)
        paths.push_back(item->url());
    unlock(false);
    for (const String& removed : WriterLeftovers::removeBeside(paths))
        std::printf("removed %s, left by a write of metadata that did not end\n", removed.asCString().c_str());
}

void MediaBrowserLibrary::startPreviewBuilder()
{
    if (!previewBuilder)
        previewBuilder = new MBBuildPreviewThread;
}

void MediaBrowserLibrary::stopPreviewBuilder()
{
    MBBuildPreviewThread* builder = previewBuilder;
    previewBuilder = nullptr;
    if (builder)
        deleteObject(builder);
}

} // namespace orvel
