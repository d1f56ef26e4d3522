// The Photoshop thumbnail resource as it is looked for in a file: a Photoshop document, a JPEG
// file's APP13 segments or a TIFF file's resources tag, told apart by the file's first bytes.
#include "FuzzInputFile.h"
#include "FuzzObjectPool.h"

#include "core/Object.h"
#include "metadata/XMPManager.h"
#include "render/Canvas.h"

#include <cstddef>
#include <cstdint>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("image");
    if (!input.hold(bytes, size))
        return 0;
    {
        Canvas canvas;
        XMPManager::extractGlobalThumbnail(String(input.path().c_str()), &canvas);
    }
    deleteUnheldObjects(bytes, size);
    return 0;
}
