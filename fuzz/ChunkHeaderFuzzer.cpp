// The chunk container's in-file header: the whole input opened as a container file, and its
// tables read alone in the format the first byte picks (1, 2 or 3) and checked against files
// of the length they promise and of half of it.
#include "core/Data.h"
#include "core/FSHeaderImage.h"
#include "core/FormattedStream.h"
#include "core/Stream.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 2)
        return 0;
    {
        Data file(bytes, static_cast<long long>(size), false);
        FormattedStream container(&file, String());
        std::string problem;
        container.checkTables(&problem);
    }
    int format = 1 + bytes[0] % 3;
    Data input(bytes + 1, static_cast<long long>(size - 1), false);
    input.mode = StreamModeBinary;
    input.setPosition(0, StreamFromStart);
    FSHeaderImage image;
    std::string problem;
    if (image.read(input, input.size(), format, &problem)) {
        // A file as long as the header promises, and one cut short.
        long long end = 16;
        for (const FSHeaderImage::Type& type : image.types)
            for (const FSHeaderImage::Chunk& chunk : type.chunks)
                if (chunk.offset >= 0 && chunk.size >= 0 && chunk.offset <= (1LL << 50) && chunk.size <= (1LL << 50))
                    end = std::max(end, chunk.offset + chunk.size);
        FSHeaderImage cut = image;
        image.validate(end, &problem);
        cut.validate(end / 2, &problem);
    }
    return 0;
}
