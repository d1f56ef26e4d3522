// The chunk container against one plain buffered file holding the same bytes.
//
// Writing: 10,000 chunks of 16 KB into a new container (side header, as the preview database
// keeps it), against writing the same 160 MB in one File. Reading: the 10,000 chunks in a random
// order, against reading the same pieces at their offsets in the plain file; compare the
// bytes_per_second of each pair (the goal is at least 0.7 of the plain file). Header: saving the
// side header of those 10,000 chunks (synced to disk). Compaction: a container of 1 GB of 16 KB
// chunks with every other chunk deleted, compacted with the default budget of 4 s and with a
// budget of 0.25 s; the counters tell whether it finished and how far it ran past its budget.

#include "core/FormattedStream.h"
#include "core/Timer.h"
#include "platform/linux/File.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

constexpr uint32_t PREV = fourCC("PREV");
constexpr int chunkCount = 10000;
constexpr long long chunkSize = 16 * 1024;

class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/orvel-bench.XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string operator/(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<uint8_t> pieceBytes()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(chunkSize));
    std::mt19937 random(7);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

std::vector<int> randomOrder(int count)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    return order;
}

File* openFile(const std::string& path, bool fresh)
{
    auto* file = new File;
    if (!file->open(String(path.c_str()), FileReadWrite, true, fresh)) {
        delete file;
        return nullptr;
    }
    return file;
}

void writeChunks(FormattedStream& container, int count, const std::vector<uint8_t>& piece)
{
    for (int id = 0; id < count; ++id) {
        container.openChunk(PREV, id);
        container.write(piece.data(), chunkSize);
    }
    container.closeChunk();
}

void BM_ContainerWrite(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    for (auto _ : state) {
        std::unique_ptr<File> file(openFile(folder / "write.zpd", true));
        std::filesystem::remove(folder / "write.zhd");
        FormattedStream container(file.get(), String((folder / "write.zhd").c_str()));
        writeChunks(container, chunkCount, piece);
        file->flushBuffer();
        state.PauseTiming();
        container.compressTimeBudget = 0;
        container.writeHeader();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * chunkCount * chunkSize);
}
BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond);

void BM_PlainFileWrite(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    for (auto _ : state) {
        std::unique_ptr<File> file(openFile(folder / "plain.bin", true));
        for (int i = 0; i < chunkCount; ++i)
            file->write(piece.data(), chunkSize);
        file->flushBuffer();
    }
    state.SetBytesProcessed(state.iterations() * chunkCount * chunkSize);
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);

void BM_ContainerReadRandom(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    {
        std::unique_ptr<File> file(openFile(folder / "read.zpd", true));
        FormattedStream container(file.get(), String((folder / "read.zhd").c_str()));
        writeChunks(container, chunkCount, piece);
        container.writeHeader();
    }
    std::vector<int> order = randomOrder(chunkCount);
    std::vector<uint8_t> into(static_cast<size_t>(chunkSize));
    std::unique_ptr<File> file(openFile(folder / "read.zpd", false));
    FormattedStream container(file.get(), String((folder / "read.zhd").c_str()));
    for (auto _ : state) {
        for (int id : order) {
            container.openChunk(PREV, id);
            benchmark::DoNotOptimize(container.read(into.data(), chunkSize));
        }
    }
    state.SetBytesProcessed(state.iterations() * chunkCount * chunkSize);
}
BENCHMARK(BM_ContainerReadRandom)->Unit(benchmark::kMillisecond);

void BM_PlainFileReadRandom(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    std::unique_ptr<File> file(openFile(folder / "plain.bin", true));
    for (int i = 0; i < chunkCount; ++i)
        file->write(piece.data(), chunkSize);
    file->flushBuffer();
    std::vector<int> order = randomOrder(chunkCount);
    std::vector<uint8_t> into(static_cast<size_t>(chunkSize));
    for (auto _ : state) {
        for (int index : order) {
            file->setPosition(index * chunkSize, StreamFromStart);
            benchmark::DoNotOptimize(file->read(into.data(), chunkSize));
        }
    }
    state.SetBytesProcessed(state.iterations() * chunkCount * chunkSize);
}
BENCHMARK(BM_PlainFileReadRandom)->Unit(benchmark::kMillisecond);

void BM_SaveSideHeader(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    std::unique_ptr<File> file(openFile(folder / "header.zpd", true));
    FormattedStream container(file.get(), String((folder / "header.zhd").c_str()));
    writeChunks(container, chunkCount, piece);
    for (auto _ : state)
        container.writeHeader();
}
BENCHMARK(BM_SaveSideHeader)->Unit(benchmark::kMillisecond);

// A container of `totalBytes` of 16 KB chunks, every other one deleted, the header saved.
void buildHalfEmptyContainer(const std::string& path, const std::string& headerPath, long long totalBytes)
{
    std::vector<uint8_t> piece = pieceBytes();
    std::unique_ptr<File> file(openFile(path, true));
    FormattedStream container(file.get(), String(headerPath.c_str()));
    int count = int(totalBytes / chunkSize);
    writeChunks(container, count, piece);
    container.writeHeader();
    for (int id = 0; id < count; id += 2)
        container.deleteChunk(PREV, id);
    container.writeHeader();
}

void BM_Compact(benchmark::State& state)
{
    long long totalBytes = state.range(0) << 20;
    double budget = double(state.range(1)) / 1000;
    ScratchFolder folder;
    double overrun = 0;
    double finished = 0;
    double freeBefore = 0;
    double freeAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildHalfEmptyContainer(folder / "compact.zpd", folder / "compact.zhd", totalBytes);
        std::unique_ptr<File> file(openFile(folder / "compact.zpd", false));
        FormattedStream container(file.get(), String((folder / "compact.zhd").c_str()));
        for (const FSBlock& block : container.freeBlockList())
            freeBefore += double(block.size);
        container.compressTimeBudget = budget;
        state.ResumeTiming();

        double start = Timer::timeStamp();
        finished += container.compress() ? 1 : 0;
        overrun = std::max(overrun, Timer::timeStamp() - start - budget);

        state.PauseTiming();
        for (const FSBlock& block : container.freeBlockList())
            freeAfter += double(block.size);
        container.compressTimeBudget = 0;
        container.writeHeader();
        state.ResumeTiming();
    }
    state.counters["finished"] = finished / double(state.iterations());
    state.counters["overrun_s"] = std::max(overrun, 0.0);
    state.counters["free_MB_before"] = freeBefore / double(state.iterations()) / (1 << 20);
    state.counters["free_MB_after"] = freeAfter / double(state.iterations()) / (1 << 20);
}
// Container size in MB, budget in ms.
BENCHMARK(BM_Compact)->Args({ 1024, 4000 })->Args({ 1024, 250 })->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
