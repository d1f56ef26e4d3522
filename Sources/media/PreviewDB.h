#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "core/Timer.h"
#include "media/FilesByURLID.h"

#include <map>
#include <string>
#include <vector>

namespace orvel {

class Canvas;
class Data;
class File;
class FormattedStream;
class MediaBrowserFile;
class MediaPreview;
class MediaPreviewCache;
struct PreviewMetadata;

// One shard of the preview database: a main chunk container with one "PREV" chunk per file
// path, and a high-resolution container beside it, each with its header in a side file. A
// record read back is checked against the file on disk and dropped when the file changed.
//
// A container that cannot be opened, or whose files turn out damaged, stays closed for the
// shard's life and its files are never written: every operation on it does nothing, and
// `problem()` tells why.
class PreviewDB {
public:
    // The main container's path, e.g. ".../PreviewDatabase3.tyc".
    explicit PreviewDB(String path);
    virtual ~PreviewDB();

    PreviewDB(const PreviewDB&) = delete;
    PreviewDB& operator=(const PreviewDB&) = delete;

    // True when the record (fetched when null) no longer matches the file; an unreachable
    // file is dirty here, while findPreview keeps its record.
    virtual bool isPreviewDirty(MediaPreview* record, String url, MediaPreviewCache*);
    virtual bool previewExists(String url);
    // Retained for the caller, or null; announced to the cache when found.
    virtual MediaPreview* findPreview(String url, MediaPreviewCache*);
    // Stores the record with the file's size and dates on disk, and announces it. The
    // metadata entries only go with the announcement.
    virtual void addPreview(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata, Canvas* highRes,
        MediaPreviewCache*);
    // Both chunks of the path, and the file's metadata record unless `keepMetadataRecord`
    // (the file is still there and only its preview is made again).
    virtual void removePreview(String url, bool keepMetadataRecord = false);
    // Retained for the caller, or null.
    virtual Canvas* findHighResThumbail(String url);
    // True when both compactions finished within their time.
    virtual bool defragmentDB();
    virtual void writeHeaderDB();
    // Both containers' bytes start on their way to the disk, so that their close waits less.
    void startWriteback();
    virtual void mediaMoved(String oldURL, String newURL);
    // Drops the records of every path whose URL id is not a key of `files`.
    virtual void removePreviewsNotInFiles(const FilesByURLID& files);
    // Bracket a rewrite of the file in place after which its stored picture stays valid; both
    // calls come from the same thread, which holds the shard in between.
    virtual void urlRelaxModifyLock(String url);
    virtual void urlRelaxModifyUnlock(String url, double timeStamp);
    // The raw chunks of a path, for moving them into another shard unchanged.
    virtual void exportChunk(String url, Data& main, Data& highRes);
    virtual void importChunk(String url, Data& main, Data& highRes);
    // The name of the index-th stored path, from 0.
    virtual bool getURLByIndex(int index, String& url);

    // The file names of a shard.
    static String headerPathFor(const String& containerPath);
    static String highResPathFor(const String& containerPath);

    // Empty while both containers are sound.
    std::string problem();

private:
    struct Container {
        File* file { nullptr };
        FormattedStream* stream { nullptr };
    };

    void openContainer(Container&, const String& path, bool readAhead);
    void closeContainer(Container&);
    void noteProblem(const String& path, const std::string& why);
    // The chunk of the path in the container, or -1.
    static int32_t chunkID(FormattedStream*, const String& url);
    static bool deleteChunkNamed(FormattedStream*, const String& url);
    static void renameChunk(FormattedStream*, const String& oldURL, const String& newURL);
    static void writeHeader(Container&);
    static bool compact(Container&);
    static void copyChunkOut(FormattedStream*, const String& url, Data& out);
    static void copyChunkIn(FormattedStream*, const String& url, const Data& in);
    void writeHeadersWhenDue();
    MediaPreview* readRecord(const String& url, MediaPreviewCache*);

    Lock m_lock;
    Lock m_highResLock;
    Container m_main;
    Container m_highRes;
    Timer m_headerTimer;
    std::string m_problem;
};

} // namespace orvel
