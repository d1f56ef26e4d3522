// Files whose headers declare sizes far beyond their own length, read for their metadata at an
// import and rewritten by a rating: each is refused or read for what it holds, left as it was,
// and no single allocation on the way comes near the size it declares.
#include "metadata/ByteSource.h"
#include "metadata/FileByteSource.h"
#include "metadata/JpegMetadataSegments.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/XMPManager.h"
#include "ExifToolTags.h"
#include "platform/TemporaryFolder.h"
#include "support/DeclaringFiles.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <new>

namespace {

std::atomic<size_t> largestRequest { 0 };
// Far above what any of these files may take; a request beyond it fails rather than be granted.
constexpr size_t refusedRequest = size_t(256) << 20;

void* allocate(size_t size)
{
    size_t seen = largestRequest.load();
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
    void* block = size <= refusedRequest ? std::malloc(size ? size : 1) : nullptr;
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

// Every allocation of the process, the XMP toolkit's included, goes through these.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
// The standard library's temporary buffers ask without exceptions, and give back through the
// plain delete: both forms must come from the same heap.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

using namespace orvel;

namespace {

std::string jpegSegment(uint8_t marker, const std::string& payload)
{
    size_t length = payload.size() + 2;
    return std::string { char(0xFF), char(marker), char(length >> 8), char(length & 0xFF) } + payload;
}

std::string xmpSegment(const std::string& packet)
{
    return jpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

// A piece of extended XMP that declares the whole of it `fullLength` bytes long.
std::string extendedXMPSegment(uint32_t fullLength)
{
    return jpegSegment(0xE1, std::string("http://ns.adobe.com/xmp/extension/\0", 35) + std::string(32, 'A') + declaring::big32(fullLength)
            + declaring::big32(0) + "<x:xmpmeta/>");
}

std::string afterSOI(const std::string& jpeg, const std::string& inserted) { return jpeg.substr(0, 2) + inserted + jpeg.substr(2); }

const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jpeg\"/></rdf:RDF></x:xmpmeta>";

class DeclaredSizesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }

    TemporaryFolder folder;
};

} // namespace

TEST_F(DeclaredSizesTest, FilesDeclaringMoreThanTheyHoldAreReadAndRatedWithinTheirOwnLength)
{
    // A photograph of a few megabytes, as its scans would be read were its head read whole.
    std::string photo = folder / "photo.jpg";
    run("convert -size 1600x1200 xc:gray +noise Random -quality 95 '" + photo + "'");
    std::string jpeg = contentsOf(photo);
    ASSERT_GT(jpeg.size(), size_t(1) << 20);
    declaring::TIFFPicture tagged;
    tagged.xmpCount = 0xF0000000u;
    tagged.heldBytes = 27 << 10;
    std::string xmpTagTIFF = declaring::tiffFile(tagged);
    struct Case {
        const char* name;
        std::string bytes;
        // The write is refused, with its reason, and the file left as it was.
        bool refused;
    } cases[] = {
        { "xmp-tag.tif", xmpTagTIFF, true },
        { "text-chunk.png", declaring::pngFile(1, 1, false, 0x7FFFFFF0u), true },
        { "two-packets.jpg", afterSOI(jpeg, xmpSegment(packet) + xmpSegment(packet)), true },
        { "extended.jpg", afterSOI(jpeg.substr(0, 20000), extendedXMPSegment(60u << 20)), false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::string file = folder / each.name;
        std::ofstream(file, std::ios::binary) << each.bytes;
        largestRequest = 0;
        std::vector<PreviewMetadata> read;
        XMPManager::extractToPreviewMetadata(String(file.c_str()), read);
        MBMetadata record;
        record.fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("2"));
        MetadataWriteResult result = MetadataFileWriter::write(String(file.c_str()), record, { StaticMetadata_IPTCXapRating });
        EXPECT_LT(largestRequest.load(), size_t(1) << 20);
        EXPECT_EQ(result.succeeded(), !each.refused) << result.message;
        if (each.refused) {
            EXPECT_NE(result.message, "");
            EXPECT_EQ(contentsOf(file), each.bytes) << "refused, yet changed";
        }
    }
}

// A count far beyond the file fails as a read past its end, without memory of that size.
TEST_F(DeclaredSizesTest, TheFileSourceReadsNoMoreThanTheFileHolds)
{
    std::string file = folder / "short";
    std::ofstream(file, std::ios::binary) << "twelve bytes";
    FileByteSource source;
    std::string reason, out;
    ASSERT_TRUE(source.open(file, reason)) << reason;
    struct Case {
        long long offset;
        size_t count;
        bool reads;
    } cases[] = { { 0, 12, true }, { 6, 6, true }, { 12, 0, true }, { 0, 13, false }, { 11, 2, false }, { 13, 0, false },
        { -1, 1, false }, { 4, size_t(1) << 40, false }, { 0, SIZE_MAX, false } };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.offset) + " + " + std::to_string(each.count));
        largestRequest = 0;
        EXPECT_EQ(source.read(each.offset, each.count, out), each.reads);
        EXPECT_EQ(out.size(), each.reads ? each.count : 0u);
        EXPECT_LT(largestRequest.load(), size_t(4096));
    }
}
