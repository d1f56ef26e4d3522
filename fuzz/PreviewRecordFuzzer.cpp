// The preview database's records: a main chunk (fields, then the picture) and a
// high-resolution chunk, as a shard reads them back. The first byte picks the chunk kind.
#include "FuzzObjectPool.h"

#include "core/Data.h"
#include "media/MediaPreview.h"
#include "media/PreviewChunk.h"
#include "render/Canvas.h"

#include <cstddef>
#include <cstdint>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    Data chunk(bytes + 1, static_cast<long long>(size - 1), false);
    chunk.mode = StreamModeBinary;
    chunk.setPosition(0, StreamFromStart);
    if (bytes[0] % 2 == 0) {
        auto* record = new MediaPreview;
        int32_t mediaType = 0;
        if (PreviewChunk::readFields(chunk, *record, mediaType))
            PreviewChunk::readPicture(chunk, *record);
        deleteObject(record);
    } else if (Canvas* canvas = PreviewChunk::readHighRes(chunk)) {
        canvas->release();
    }
    deleteUnheldObjects(bytes, size);
    return 0;
}
