#pragma once

#include "core/Broadcaster.h"
#include "core/RWLock.h"
#include "core/String.h"

#include <map>
#include <vector>

namespace orvel {

class Canvas;
class MediaPreview;
class PreviewDB;
struct PreviewMetadata;

// The preview database as the program sees it: routes each path to one of 16 shards and
// announces stored and found previews (message -5) on its own thread to its listeners. The
// cleaner, moves between shards and the buffered canvases come with the cache's own work.
class MediaPreviewCache : public Broadcaster {
public:
    static constexpr int shardCount = 16;

    // Starts the broadcaster thread.
    MediaPreviewCache();
    ~MediaPreviewCache() override;

    // `folder` and the base name, e.g. "PreviewDatabase.tyc": shard n is PreviewDatabase<n>.tyc.
    virtual void initWithPath(String folder, String baseName);

    virtual bool isPreviewDirty(MediaPreview*, String url);
    virtual bool previewExists(String url);
    virtual MediaPreview* findPreview(String url);
    virtual void addPreview(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata, Canvas* highRes);
    virtual void removePreview(String url);
    virtual Canvas* findHighResThumbail(String url);
    virtual void urlRelaxModifyLock(String url);
    virtual void urlRelaxModifyUnlock(String url, double timeStamp);

    // A record found in or written to the database: kind 0.
    virtual void previewArrived(String url, MediaPreview*);
    // A record a producer has just stored, with its entries when it gave them: kind 1.
    virtual void newPreviewCached(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata);

    // The shard of a path, opened on first use; null before initWithPath.
    PreviewDB* urlToDB(const String& url);
    // The shard number of a path: from the first and last unit of its name without extension.
    static int shardNumberOf(const String& url);
    String shardPath(int number) const;

    // Keeps the grid's buffered copy of a preview canvas in step; nothing is buffered yet.
    static void resetBufferedCanvas(int urlID, Canvas*);

private:
    String m_basePath;
    RWLock m_shardLock;
    std::map<String, PreviewDB*, StringLess> m_shards;
};

} // namespace orvel
