// The header of a Flash file: plain or with its zlib-compressed body.
#include "media/formats/SWFHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SWFHeader header;
    std::string error;
    if (SWFHeader::parse(bytes, size, header, error))
        (void)header.duration();
    return 0;
}
