// The quick JPEG reader: segments, EXIF directories and the embedded thumbnail of a file.
#include "FuzzInputFile.h"
#include "FuzzObjectPool.h"

#include "core/Object.h"
#include "metadata/QuickJPegExtractInfo.h"
#include "render/Canvas.h"

#include <cstddef>
#include <cstdint>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("image.jpg");
    if (!input.hold(bytes, size))
        return 0;
    auto* reader = new QuickJPegExtractInfo(String(input.path().c_str()));
    if (Canvas* thumbnail = reader->thumbnail) {
        thumbnail->retain();
        delete reader;
        thumbnail->release();
    } else {
        delete reader;
    }
    deleteUnheldObjects(bytes, size);
    return 0;
}
