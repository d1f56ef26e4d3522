// The chunk container's side header file: its "DHDR" ... "DEOF" framing and the header tables
// inside, read from a file as the container reads it.
#include "FuzzInputFile.h"

#include "core/Data.h"
#include "core/FSHeaderImage.h"
#include "core/FSSideHeaderFile.h"
#include "core/Stream.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("Store.hdr");
    if (!input.hold(bytes, size))
        return 0;
    FSSideHeaderFile side { String(input.path().c_str()) };
    Data content;
    long long dataEnd = 0;
    if (side.read(content, dataEnd)) {
        content.mode = StreamModeBinary;
        for (int format : { 1, 2, 3 }) {
            long long start = content.position();
            FSHeaderImage image;
            std::string problem;
            if (image.read(content, dataEnd, format, &problem))
                image.validate(dataEnd, &problem);
            content.setPosition(start, StreamFromStart);
        }
    }
    return 0;
}
