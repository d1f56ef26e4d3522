// The binary and XML forms and the buffered file stream against copying the same bytes.
//
// Serialisation: writeObject into a Data, then readObject back, of a Dictionary of 100,000
// String -> Integer entries and of a List of 1,000 Data of 64 KB. The memcpy baseline copies the
// serialised bytes out and back between buffers allocated once, the two copies a write and a
// read cannot avoid; compare the bytes_per_second of each pair. Reading: a 200 MB file in 4 KB pieces through BufferedStream
// (the File stream, and a plain file descriptor beneath the same buffer) against fread with a
// 4 KB stdio buffer.

#include "core/BufferedStream.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"
#include "platform/linux/File.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace orvel;

namespace {

// Each serialisation benchmark builds its object before the timed loop and learns its byte count
// from one untimed write. The memcpy counterparts get their buffer size from the same builders, so
// a change to these constants moves both sides together. The file benchmarks share one temporary
// file, made on first use, and count its whole size for each iteration.
constexpr int dictionaryEntries = 100000;
constexpr int dataCount = 1000;
constexpr long long dataSize = 64 * 1024;
// Must stay a whole multiple of pieceSize and of the 1 MiB block the file is written in: 200
// blocks, or 51,200 pieces. The read loops count full pieces only, so a remainder would be
// reported as a short read.
constexpr long long fileSize = 200LL * 1024 * 1024;
constexpr long long pieceSize = 4096;

Dictionary* makeDictionary()
{
    auto* dictionary = new Dictionary;
    char key[32];
    for (int i = 0; i < dictionaryEntries; ++i) {
        // Zero padding gives every key the same 12 characters, such as "entry.000042", and keeps
        // them distinct.
        std::snprintf(key, sizeof key, "entry.%06d", i);
        dictionary->setObject(key, new Integer(i * 7919LL));
    }
    return dictionary;
}

List* makeDataList(bool compress)
{
    auto* list = new List;
    std::vector<uint8_t> bytes(static_cast<size_t>(dataSize));
    // A fixed seed gives the same bytes in every run. The state carries on from one block to the
    // next, so the blocks are not copies of each other.
    uint32_t state = 1;
    for (int i = 0; i < dataCount; ++i) {
        // Photographs and previews do not compress much: fill with noise.
        for (auto& byte : bytes) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. From state 1
            // the next state is 1103527590; shifted right by 16 that is 16838, whose low byte is
            // 198. The lowest bits of such a generator repeat after short periods, hence the
            // shift.
            state = state * 1103515245 + 12345;
            byte = uint8_t(state >> 16);
        }
        auto* data = new Data(bytes.data(), dataSize, false);
        data->compressOnSerialize = compress;
        list->add(data);
    }
    return list;
}

long long serializedSize(const Object& object, int mode)
{
    Data data;
    data.mode = mode;
    data.writeObject(&object);
    return data.size();
}

// Times one write and one read per iteration, each with a fresh Data. That Data is destroyed at
// the end of the loop body, after the clock resumes, so its cleanup counts towards the time.
void writeAndRead(benchmark::State& state, const Object& object, int mode)
{
    long long bytes = serializedSize(object, mode);
    for (auto _ : state) {
        Data data;
        data.mode = mode;
        data.writeObject(&object);
        // Writing leaves the position after the object; reading has to start again at the
        // beginning.
        data.setPosition(0, StreamFromStart);
        Object* back = data.readObject();
        benchmark::DoNotOptimize(back);
        state.PauseTiming();
        if (!back)
            state.SkipWithError("the object did not read back");
        // Freeing the object read back happens while the clock is stopped, so that only its
        // creation is measured.
        deleteObject(back);
        Object::flushPool();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["serialised_bytes"] = double(bytes);
}

void copyOutAndBack(benchmark::State& state, long long bytes)
{
    // Filling the buffers touches their pages before the loop, so first-use page faults stay out
    // of the timing.
    std::vector<char> source(static_cast<size_t>(bytes), 'x');
    std::vector<char> copy(static_cast<size_t>(bytes), 'y');
    std::vector<char> back(static_cast<size_t>(bytes), 'z');
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), size_t(bytes));
        std::memcpy(back.data(), copy.data(), size_t(bytes));
        // Together with the clobber below, this keeps the compiler from dropping copies whose
        // result nobody reads.
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    // Two copies are made but the bytes are counted once, as writeAndRead does for its write and
    // read; the rates compare only while both count alike.
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_DictionaryBinary(benchmark::State& state)
{
    Dictionary* dictionary = makeDictionary();
    writeAndRead(state, *dictionary, StreamModeBinary);
    deleteObject(dictionary);
}

void BM_DictionaryXML(benchmark::State& state)
{
    Dictionary* dictionary = makeDictionary();
    writeAndRead(state, *dictionary, StreamModeXML);
    deleteObject(dictionary);
}

void BM_DictionaryMemcpy(benchmark::State& state)
{
    Dictionary* dictionary = makeDictionary();
    // Only the size is needed, so the dictionary is gone before the copying starts.
    long long bytes = serializedSize(*dictionary, StreamModeBinary);
    deleteObject(dictionary);
    copyOutAndBack(state, bytes);
}

void BM_DataListBinary(benchmark::State& state)
{
    // The argument is 0 or 1 from the registrations below. The rate is taken over the serialised
    // size, so compression that shrinks the output also lowers the bytes counted.
    List* list = makeDataList(state.range(0) != 0);
    writeAndRead(state, *list, StreamModeBinary);
    deleteObject(list);
}

void BM_DataListMemcpy(benchmark::State& state)
{
    List* list = makeDataList(false);
    long long bytes = serializedSize(*list, StreamModeBinary);
    deleteObject(list);
    copyOutAndBack(state, bytes);
}

BENCHMARK(BM_DictionaryBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryXML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataListBinary)->Arg(0)->ArgName("compressed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataListBinary)->Arg(1)->ArgName("compressed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataListMemcpy)->Unit(benchmark::kMillisecond);

// Reading a large file

const std::string& bigFilePath()
{
    // The initialiser runs once, on the first call. The benchmarks fetch the path before their
    // loops, which keeps the writing of the file out of their timings.
    static const std::string path = [] {
        std::string name = "/tmp/orvel-serialization-bench-XXXXXX";
        // Replaces the six X characters in place, so the string must be writable.
        int descriptor = mkstemp(name.data());
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31);
        for (long long written = 0; written < fileSize; written += static_cast<long long>(block.size())) {
            if (::write(descriptor, block.data(), block.size()) != ssize_t(block.size()))
                std::abort();
        }
        ::close(descriptor);
        std::atexit([] { ::unlink(bigFilePath().c_str()); });
        return name;
    }();
    return path;
}

// BufferedStream over a bare, read-only file descriptor: the cost of the buffer alone. It knows
// its own position and size, so that the Direct calls cost no system call beyond the read.
class DescriptorStream : public BufferedStream {
public:
    explicit DescriptorStream(const std::string& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY))
    {
        struct stat status {};
        ::fstat(m_descriptor, &status);
        m_size = status.st_size;
        setBufferSize(pieceSize);
    }
    ~DescriptorStream() override { ::close(m_descriptor); }

protected:
    long long readDirect(void* bytes, long long count) override
    {
        // A failed read returns -1, which is turned into 0: the caller sees no bytes and the
        // position stays put.
        long long got = std::max<long long>(::read(m_descriptor, bytes, size_t(count)), 0);
        m_position += got;
        return got;
    }
    long long writeDirect(const void*, long long) override { return 0; }
    void setPositionDirect(long long offset, StreamRelative relative) override
    {
        // An offset from the end counts backwards: 4096 gives 209,711,104 in the 200 MB file.
        long long target = relative == StreamFromStart ? offset : relative == StreamFromEnd ? m_size - offset : m_position + offset;
        if (target != m_position)
            m_position = ::lseek(m_descriptor, target, SEEK_SET);
    }
    long long positionDirect() const override { return m_position; }
    long long sizeDirect() const override { return m_size; }
    void setSizeDirect(long long) override { }

private:
    int m_descriptor;
    long long m_position { 0 };
    long long m_size { 0 };
};

void readInPieces(benchmark::State& state, Stream& stream)
{
    std::vector<char> piece(static_cast<size_t>(pieceSize));
    stream.setPosition(0, StreamFromStart);
    long long total = 0;
    // Stops at the first read that is not a full piece, normally the empty one at the end of the
    // file. The total then shows whether everything arrived.
    while (stream.read(piece.data(), pieceSize) == pieceSize)
        total += pieceSize;
    if (total != fileSize)
        state.SkipWithError("short read");
    benchmark::DoNotOptimize(piece.data());
}

void BM_ReadFileFread(benchmark::State& state)
{
    const std::string& path = bigFilePath();
    std::vector<char> piece(static_cast<size_t>(pieceSize));
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        // Has to come after the open and before the first read; with a null buffer stdio allocates
        // its own.
        std::setvbuf(file, nullptr, _IOFBF, size_t(pieceSize));
        long long total = 0;
        while (std::fread(piece.data(), 1, size_t(pieceSize), file) == size_t(pieceSize))
            total += pieceSize;
        std::fclose(file);
        if (total != fileSize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_ReadFileBufferedDescriptor(benchmark::State& state)
{
    const std::string& path = bigFilePath();
    for (auto _ : state) {
        // Constructed inside the loop, so opening and closing are timed here as they are in the
        // fread benchmark.
        DescriptorStream stream(path);
        readInPieces(state, stream);
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_ReadFileFile(benchmark::State& state)
{
    const std::string& path = bigFilePath();
    for (auto _ : state) {
        File file;
        if (!file.open(path.c_str(), FileReadOnly, false, false)) {
            state.SkipWithError("File::open failed");
            // Reporting the error does not leave the loop body by itself; the break keeps the
            // unopened file from being read.
            break;
        }
        readInPieces(state, file);
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

BENCHMARK(BM_ReadFileFread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBufferedDescriptor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileFile)->Unit(benchmark::kMillisecond);

} // namespace
