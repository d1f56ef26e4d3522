#include "core/Data.h"
#include "metadata/FreeImageBitmap.h"
#include "metadata/MetadataFixtures.h"
#include "platform/TemporaryFolder.h"
#include "support/DeclaringFiles.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace orvel;
using namespace MetadataFixtures;

// Outside the sanitizers, which bring their own allocator, this program's malloc stands in for
// the C library's in every library it loads: it notes the largest request while watched.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define WATCHES_ALLOCATIONS 1
extern "C" void* __libc_malloc(size_t);

namespace {
std::atomic<bool> watchingAllocations { false };
std::atomic<size_t> largestAllocation { 0 };
}

extern "C" void* malloc(size_t size)
{
    if (watchingAllocations.load(std::memory_order_relaxed)) {
        size_t largest = largestAllocation.load(std::memory_order_relaxed);
        while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) { }
    }
    return __libc_malloc(size);
}
#endif

namespace {

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A progressive JPEG made by ImageMagick, whose frame header then declares `width` x `height`.
Bytes progressiveJPEG(const TemporaryFolder& folder, int width, int height)
{
    std::string path = folder / "progressive.jpg";
    if (std::system(("convert -size 40x30 gradient:red-blue -interlace JPEG '" + path + "'").c_str()) != 0)
        return {};
    return declaringSize(readFile(path), width, height);
}

// The bound of a thumbnail stored in a file.
constexpr int64_t thumbnailPixels = 2048 * 2048;

bool acceptable(const Bytes& bytes, int64_t maxPixels = Canvas::maxStoredPixels)
{
    Data data(bytes.data(), static_cast<long long>(bytes.size()), true);
    data.setPosition(0, StreamFromStart);
    bool answer = FreeImageBitmap::declaresAcceptableSize(FIF_JPEG, data, maxPixels);
    EXPECT_EQ(data.position(), 0) << "the position is put back";
    return answer;
}

} // namespace

TEST(FreeImageBitmapTest, AJPEGsDeclaredSizeIsReadFromItsFrameHeader)
{
    TemporaryFolder folder;
    Bytes small = progressiveJPEG(folder, 40, 30);
    Bytes giant = progressiveJPEG(folder, 8000, 8000);
    ASSERT_FALSE(small.empty()) << "ImageMagick made no progressive JPEG";
    Bytes baseline = jpeg(24, 16);
    struct Case {
        const char* name;
        Bytes bytes;
        int64_t maxPixels;
        bool acceptable;
    };
    const Case cases[] = {
        { "baseline", baseline, Canvas::maxStoredPixels, true },
        { "progressive", small, Canvas::maxStoredPixels, true },
        { "beyond the caller's bound", small, 40 * 30 - 1, false },
        { "giant for a thumbnail", giant, thumbnailPixels, false },
        { "giant for a picture", giant, Canvas::maxStoredPixels, true },
        { "cut before its frame header", Bytes(baseline.begin(), baseline.begin() + 20), Canvas::maxStoredPixels, false },
        { "no JPEG", Bytes(64, 0x41), Canvas::maxStoredPixels, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptable(c.bytes, c.maxPixels), c.acceptable) << c.name;
}

TEST(FreeImageBitmapTest, AGiantJPEGIsRefusedBeforeTheDecoderSetsUpItsBuffers)
{
#ifndef WATCHES_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator cannot be watched";
#else
    TemporaryFolder folder;
    // The decoder would set up a third of a gigabyte for it.
    Bytes giant = progressiveJPEG(folder, 8000, 8000);
    ASSERT_FALSE(giant.empty()) << "ImageMagick made no progressive JPEG";
    largestAllocation = 0;
    watchingAllocations = true;
    bool answer = acceptable(giant, thumbnailPixels);
    watchingAllocations = false;
    EXPECT_FALSE(answer);
    EXPECT_LT(largestAllocation.load(), size_t(1) << 20);
#endif
}

// FreeImage asks for a PNG text chunk's whole declared length before it reads it: a file of 79
// bytes whose chunk declares 2 GB is refused before FreeImage sees it; one that holds its
// chunks is not.
TEST(FreeImageBitmapTest, APNGWhoseTextChunkRunsPastItsEndIsRefusedBeforeFreeImageReadsIt)
{
    struct Case {
        std::string bytes;
        bool acceptable;
    } cases[] = { { declaring::pngFile(1, 1, false, 0x7FFFFFF0u), false }, { declaring::pngFile(1, 1, false), true } };
    for (const Case& each : cases) {
        Data data(each.bytes.data(), static_cast<long long>(each.bytes.size()), true);
        data.setPosition(0, StreamFromStart);
#ifdef WATCHES_ALLOCATIONS
        largestAllocation = 0;
        watchingAllocations = true;
#endif
        EXPECT_EQ(FreeImageBitmap::declaresAcceptableSize(FIF_PNG, data, thumbnailPixels), each.acceptable);
#ifdef WATCHES_ALLOCATIONS
        watchingAllocations = false;
        EXPECT_LT(largestAllocation.load(), size_t(1) << 20);
#endif
        EXPECT_EQ(data.position(), 0) << "the position is put back";
    }
}
