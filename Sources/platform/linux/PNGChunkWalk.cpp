/*
 * Hops from chunk header to chunk header, adding up the image data and stopping at the end chunk,
 * a failed read or a chunk that overruns the source. The path form wraps a file in a reader and
 * passes it to the other, which does the walking.
 */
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
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    if (!file || fseek(file.get(), 0, SEEK_END) != 0)
        return {};
    long length = ftell(file.get());
    auto read = [&](long long offset, unsigned char* bytes, size_t count) {
        return fseek(file.get(), long(offset), SEEK_SET) == 0 && fread(bytes, 1, count, file.get()) == count;
    };
    return of(read, length);
}

PNGChunkWalk PNGChunkWalk::of(const Reader& read, long long length)
{
    PNGChunkWalk walk;
    unsigned char signature[8];
    if (!read(0, signature, sizeof signature) || std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
        return walk;
    walk.isPNG = true;
    long long at = 8;
    unsigned char header[8];
    while (read(at, header, sizeof header) && std::memcmp(header + 4, "IEND", 4) != 0) {
        auto declared = int64_t(uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3]);
        at += 8;
        // What is left after the header, never below zero: with 50 bytes in all and a header
        // ending at 41, a chunk declaring 100 holds 9.
        int64_t held = std::min<int64_t>(declared, std::max<long long>(0, length - at));
        if (std::memcmp(header + 4, "IDAT", 4) == 0)
            walk.imageDataBytes += held;
        // No next header can be found past a chunk cut short.
        if (held < declared) {
            walk.textRunsPast = isTextChunk(header + 4);
            break;
        }
        // Past the data and its four-byte checksum.
        at += declared + 4;
    }
    return walk;
}

} // namespace orvel
