#pragma once

#include "core/Object.h"

#include <cstdint>

namespace orvel {

class Canvas;
class MediaPreview;
class Stream;

// The stored form of a preview record: one "PREV" chunk per file path in a shard's main
// container ("CLIP", the fields, the picture, "CEOF"), and the high-resolution chunk (a version
// word and a canvas). The end mark tells a whole record from one whose write was cut short.
namespace PreviewChunk {

constexpr ObjectTypeID chunkType = fourCC("PREV");
constexpr uint32_t currentVersion = 3;
constexpr uint32_t highResVersion = 0;

// Sounds and error previews are stored without their picture.
bool storesPicture(const MediaPreview&);

// Writes the whole main chunk at the stream's position.
void write(Stream&, const MediaPreview&);

// Reads the fields before the picture into `record`, except the media type, which goes to
// `mediaType` (it is given to the record only once the record is known to match the file).
// False when the chunk is not a whole record or holds values no writer makes.
bool readFields(Stream&, MediaPreview& record, int32_t& mediaType);
// Reads the picture flag and the picture that follows the fields; false on damage.
bool readPicture(Stream&, MediaPreview& record);

void writeHighRes(Stream&, Canvas*);
// A new retained canvas, or null for another version or a damaged chunk.
Canvas* readHighRes(Stream&);

} // namespace PreviewChunk

} // namespace orvel
