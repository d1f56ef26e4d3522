#include "platform/linux/PNGChunkWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvel {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

bool isTextChunk(const unsigned char* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

} // namespace

PNGChunkWalk PNGChunkWalk::of(const std::string& path)
{
    PNGChunkWalk walk;
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    unsigned char signature[8];
    if (!file || fread(signature, 1, sizeof signature, file.get()) != sizeof signature
        || std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0 || fseek(file.get(), 0, SEEK_END) != 0)
        return walk;
    walk.isPNG = true;
    const long end = ftell(file.get());
    long at = 8;
    unsigned char header[8];
    while (fseek(file.get(), at, SEEK_SET) == 0 && fread(header, 1, sizeof header, file.get()) == sizeof header
        && std::memcmp(header + 4, "IEND", 4) != 0) {
        auto length = int64_t(uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3]);
        at += 8;
        int64_t held = std::min<int64_t>(length, std::max<long>(0, end - at));
        if (std::memcmp(header + 4, "IDAT", 4) == 0)
            walk.imageDataBytes += held;
        if (held < length) {
            walk.textRunsPast = isTextChunk(header + 4);
            break;
        }
        at += long(length) + 4;
    }
    return walk;
}

} // namespace orvel
