/*
 * Supplies a catalogue's thumbnail preview, orientation and item count, even before the catalogue
 * itself is loaded. loadPreviewInfo reads a small chunk from the file and stores its values under
 * m_thumbnailLock. thumbnailPreview later lets updateThumbnail choose between the live items and
 * those stored values. The chosen result stays in the m_thumbnail fields, so a caller who cannot
 * get the data lock still receives the last one.
 */
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"

#include "core/Stream.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "platform/linux/File.h"

namespace orvel {

namespace {

constexpr uint32_t catalogueMagic = fourCC("TYlb");
// Files of versions 1 to 4 have no preview information.
constexpr int firstVersionWithChunks = 5;
constexpr unsigned char previewInfoChunk = 9;
// Finds the payload of the preview-information chunk; false when the file has none. A length
// that points backwards or beyond the file ends the scan, so a damaged file cannot hold it.
bool findPreviewInfoPayload(Stream& stream)
{
    // On success the stream is left at the first payload byte, where readPreviewInfo goes on
    // reading.
    long long size = stream.size();
    while (!stream.hasFailed()) {
        unsigned char tag = 0;
        long long length = 0;
        stream >> tag >> length;
        long long payload = stream.position();
        if (stream.hasFailed() || payload >= size)
            return false;
        if (tag == previewInfoChunk)
            return true;
        // Comparing with the remaining bytes avoids the overflow that payload + length could give.
        // With size 100 and payload at 40, a length of 60 passes and 61 is refused.
        if (length < 0 || length > size - payload)
            return false;
        stream.setPosition(payload + length, StreamFromStart);
    }
    return false;
}

} // namespace

bool MediaBrowserLibrary::readPreviewInfo(Stream& stream, String& url, SimpleRenderTransform& orientation, int& count)
{
    uint32_t magic = 0;
    int version = 0;
    stream >> magic >> version;
    if (stream.hasFailed() || magic != catalogueMagic || version < firstVersionWithChunks)
        return false;
    if (!findPreviewInfoPayload(stream))
        return false;
    // Read into locals first, so the caller's values stay untouched when the payload is cut short.
    String readURL;
    int readOrientation = 0;
    int readCount = 0;
    stream >> readURL >> readOrientation >> readCount;
    if (stream.hasFailed())
        return false;
    url = readURL;
    orientation = SimpleRenderTransform(readOrientation);
    count = readCount;
    return true;
}

void MediaBrowserLibrary::loadPreviewInfo(String path)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return;
    file.mode = StreamModeBinary;
    file.setPosition(0, StreamFromStart);
    String url;
    SimpleRenderTransform orientation = TransformNone;
    int count = 0;
    if (readPreviewInfo(file, url, orientation, count)) {
        // Taken only after the file has been parsed, so thumbnailPreview does not wait for the
        // disk.
        std::lock_guard hold(m_thumbnailLock);
        m_storedOrientation = orientation;
        m_storedItemCount = count;
        m_thumbnailURLID = MediaServer::server()->urlToIDRef(url, false);
    }
    file.close();
}

void MediaBrowserLibrary::forgetThumbnailPreview()
{
    if (m_thumbnailPreview)
        m_thumbnailPreview->release();
    m_thumbnailPreview = nullptr;
}

void MediaBrowserLibrary::fetchThumbnailPreview()
{
    forgetThumbnailPreview();
    if (Media* media = MediaServer::server()->getMedia(m_thumbnailURLID, MediaRequestPreviewOnly)) {
        m_thumbnailPreview = media->grabPreview();
        media->release();
    }
}

// Call with both m_dataLock and m_thumbnailLock held: it reads m_items and rewrites the thumbnail
// fields.
void MediaBrowserLibrary::updateThumbnail()
{
    m_thumbnailOrientation = TransformNone;
    m_thumbnailCount = -1;
    if (!m_items.empty()) {
        m_thumbnailCount = int(m_items.size());
        MediaBrowserFile* first = m_items.begin()->second;
        int id = first->urlID();
        // A missing preview is asked for again at each call, even when the first item is
        // unchanged.
        if (id != m_thumbnailURLID || !m_thumbnailPreview) {
            m_thumbnailURLID = id;
            fetchThumbnailPreview();
        }
        m_thumbnailOrientation = SimpleRenderTransform(first->orientation);
    } else if (loadState() == LibraryLoaded) {
        // Loaded and empty: the count stays -1 and the stored values no longer apply.
        m_thumbnailURLID = -1;
        forgetThumbnailPreview();
    } else {
        if (m_thumbnailURLID >= 0 && !m_thumbnailPreview)
            fetchThumbnailPreview();
        m_thumbnailCount = m_storedItemCount;
        m_thumbnailOrientation = SimpleRenderTransform(m_storedOrientation);
    }
}

MediaPreview* MediaBrowserLibrary::thumbnailPreview(SimpleRenderTransform& orientation, int& count)
{
    // Tried, not waited for: while another thread holds the data lock, the previous thumbnail is
    // returned.
    bool readable = m_dataLock.tryLock();
    std::lock_guard hold(m_thumbnailLock);
    if (readable) {
        updateThumbnail();
        m_dataLock.unlock();
    }
    orientation = m_thumbnailOrientation;
    count = m_thumbnailCount;
    MediaPreview* preview = m_thumbnailPreview;
    // Retained under the lock, before another thread's update can release it; the caller must
    // release it.
    if (preview)
        preview->retain();
    return preview;
}

} // namespace orvel
