// XMP packets, parsed by the toolkit and read into the program's metadata entries.
#include "metadata/PreviewMetadata.h"
#include "metadata/XMPManager.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvel;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return XMPManager::init() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > INT_MAX)
        return 0;
    std::vector<PreviewMetadata> entries;
    XMPManager::extractToPreviewMetadata(reinterpret_cast<const char*>(bytes), int(size), entries);
    return 0;
}
