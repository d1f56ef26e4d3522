// The scaled JPEG decode of previews: headers, scans of every kind and files cut short.
#include "FuzzInputFile.h"

#include "platform/linux/ScaledJPEGDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const FuzzInputFile input("image.jpg");
    // Below the fuzzer's allocation limit: a larger need is refused, as the program refuses past 1 GiB.
    static const bool limited = (ScaledJPEGDecoder::setLargestWorkingMemory(int64_t(64) << 20), true);
    (void)limited;
    if (size < 1 || !input.hold(bytes + 1, size - 1))
        return 0;
    // The first byte picks the preview's size, so that every scale of the decode is reached.
    static const int sides[] = { 1, 16, 64, 256 };
    int side = sides[bytes[0] % 4];
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    ScaledJPEGDecoder decoder(input.path());
    decoder.decodeInto(pixels.data(), side, side);
    return 0;
}
