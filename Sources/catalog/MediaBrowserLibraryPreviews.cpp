#include "catalog/MBBuildPreviewThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaType.h"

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
    lock(false);
    for (auto& [urlID, item] : m_items) {
        if (item->mediaType == MediaTypeNotImported) {
            item->retain();
            missing.push_back(item);
        }
    }
    unlock(false);
    // Queued outside the data lock.
    for (MediaBrowserFile* item : missing) {
        needPreview(item, true);
        item->release();
    }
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
