/*
 * Writes a preview record between two marks and reads it back in steps. readFields checks the
 * marks and leaves the stream just after the fields, where readPicture must carry on. The
 * high-resolution canvas has its own chunk with a version word and no marks.
 */
#include "media/PreviewChunk.h"

#include "core/Stream.h"
#include "media/MediaPreview.h"
#include "render/Canvas.h"

#include <cmath>
#include <cstring>

namespace orvel {

namespace {

constexpr char startMark[4] = { 'C', 'L', 'I', 'P' };
constexpr char endMark[4] = { 'C', 'E', 'O', 'F' };
constexpr long long markSize = 4;

bool readMark(Stream& stream, const char (&mark)[4])
{
    // A short read fails just as wrong bytes do.
    char bytes[4] = {};
    return stream.read(bytes, markSize) == markSize && std::memcmp(bytes, mark, 4) == 0;
}

bool isSize(int32_t value) { return value >= 0; }

// A canvas read whole: a damaged one fails the stream, a refused size leaves it empty.
Canvas* readCanvas(Stream& stream)
{
    auto* canvas = new Canvas;
    stream >> *canvas;
    if (stream.hasFailed()) {
        deleteObject(canvas);
        return nullptr;
    }
    return canvas;
}

} // namespace

bool PreviewChunk::storesPicture(const MediaPreview& record)
{
    return record.canvas && record.mediaType != MediaTypeSound && record.mediaType != MediaTypeUnknown;
}

void PreviewChunk::write(Stream& stream, const MediaPreview& record)
{
    stream.write(startMark, markSize);
    // The order here is the stored format; readFields must read the same sequence.
    stream << currentVersion << record.mediaType << record.videoCodec << record.soundCodec;
    stream << record.duration << record.fps << record.fileSize;
    stream << record.width << record.height << record.pictureWidth << record.pictureHeight;
    stream << record.creationDate << record.modifDate;
    stream << record.cachingTime << record.keywordsFromMetadata << record.flags;
    bool picture = storesPicture(record);
    // Written even without a picture, so that readPicture knows whether a canvas follows.
    stream << picture;
    if (picture)
        stream << static_cast<const Object*>(record.canvas);
    stream.write(endMark, markSize);
}

bool PreviewChunk::readFields(Stream& stream, MediaPreview& record, int32_t& mediaType)
{
    stream.clearFailure();
    long long size = stream.size();
    // Both marks must fit before the seek from the end is made.
    if (size < 2 * markSize)
        return false;
    stream.setPosition(markSize, StreamFromEnd);
    if (!readMark(stream, endMark))
        return false;
    stream.setPosition(0, StreamFromStart);
    if (!readMark(stream, startMark))
        return false;

    uint32_t version = 0;
    stream >> version >> mediaType >> record.videoCodec >> record.soundCodec;
    stream >> record.duration >> record.fps >> record.fileSize;
    stream >> record.width >> record.height >> record.pictureWidth >> record.pictureHeight;
    stream >> record.creationDate >> record.modifDate;
    // cachingTime comes before keywordsFromMetadata in the stream although it needs a later
    // version: version 1 holds only the keywords, version 2 both, and version 3 the flags as well.
    if (version > 1)
        stream >> record.cachingTime;
    if (version > 0)
        stream >> record.keywordsFromMetadata;
    if (version > 2)
        stream >> record.flags;
    // Fields may not run into the end mark: in a chunk of 100 bytes they must end by byte 96.
    if (stream.hasFailed() || stream.position() > size - markSize)
        return false;
    // The record is already filled when this check fails, so after false its values must not be
    // used.
    return mediaType >= MediaTypeMovie && mediaType <= MediaTypeDocument && isSize(record.width)
        && isSize(record.height) && isSize(record.pictureWidth) && isSize(record.pictureHeight)
        && record.fileSize >= 0 && std::isfinite(record.duration) && std::isfinite(record.fps);
}

bool PreviewChunk::readPicture(Stream& stream, MediaPreview& record)
{
    bool picture = false;
    stream >> picture;
    if (stream.hasFailed())
        return false;
    if (!picture)
        return true;
    Canvas* canvas = readCanvas(stream);
    if (!canvas)
        return false;
    // A canvas that reached into the end mark was misread, so it is deleted before the record sees
    // it.
    if (stream.position() > stream.size() - markSize) {
        deleteObject(canvas);
        return false;
    }
    record.setCanvas(canvas);
    return true;
}

void PreviewChunk::writeHighRes(Stream& stream, Canvas* canvas)
{
    stream << highResVersion << static_cast<const Object*>(canvas);
}

Canvas* PreviewChunk::readHighRes(Stream& stream)
{
    stream.clearFailure();
    // Starts at a value other than highResVersion, so an unread version cannot pass for a match.
    uint32_t version = 1;
    stream >> version;
    if (stream.hasFailed() || version != highResVersion)
        return nullptr;
    Canvas* canvas = readCanvas(stream);
    // The caller owns this reference and must release it.
    if (canvas)
        canvas->retain();
    return canvas;
}

} // namespace orvel
