// A Photoshop document's header and section lengths, as every import reads them of a ".psd" file
// before its image data is decoded.
#include "FuzzInputFile.h"

#include "platform/linux/PhotoshopLayout.h"

#include <cstddef>
#include <cstdint>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("document");
    if (!input.hold(bytes, size))
        return 0;
    PhotoshopLayout layout(input.path());
    return 0;
}
