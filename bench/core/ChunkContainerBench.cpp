// The chunk container against one plain file holding the same bytes.
//
// Writing: 10,000 chunks of 16 KB into a new container (side header, as the preview database
// keeps it), against writing the same 160 MB in one File. Reading: the 10,000 chunks in a random
// order, against reading the same pieces at their offsets in the plain file, one pread each; with
// both files in the page cache (warm) and with neither (cold). Each pair runs in the same
// iteration, the first side in turns, and prints the container's bytes a second as a ratio of the
// plain file's (the goal is at least 0.9 for reads). Header: saving the side header of those
// 10,000 chunks (synced to disk). Compaction: a container of 1 GB of 16 KB chunks with every other
// chunk deleted, compacted with the default budget of 4 s and with a budget of 0.25 s; the
// counters tell whether it finished and how far it ran past its budget.

#include "core/FormattedStream.h"
#include "core/Timer.h"
#include "platform/linux/File.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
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

void writePlain(File& file, int count, const std::vector<uint8_t>& piece)
{
    for (int i = 0; i < count; ++i)
        file.write(piece.data(), chunkSize);
    file.flushBuffer();
}

// The file written back to the disk and dropped from the page cache, then for `warm` read
// through once: both sides start each repetition from the same state, with no pages to write
// back while the other is timed.
void settle(const std::string& path, bool warm)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fdatasync(descriptor);
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    if (warm) {
        std::vector<char> block(1 << 20);
        for (off_t at = 0; ::pread(descriptor, block.data(), block.size(), at) > 0; at += off_t(block.size())) {
        }
    }
    ::close(descriptor);
}

// Both sides in each iteration, the first in turns, after `prepare`; each side gives the seconds
// of its timed part. Manual time is the container's; the ratio is of bytes a second, the plain
// file's taken as 1.
void runPaired(benchmark::State& state, const std::function<void()>& prepare,
    const std::function<double()>& containerSide, const std::function<double()>& plainSide)
{
    double container = 0;
    double plain = 0;
    bool containerFirst = true;
    for (auto _ : state) {
        prepare();
        double ours = 0;
        if (containerFirst) {
            ours = containerSide();
            plain += plainSide();
        } else {
            plain += plainSide();
            ours = containerSide();
        }
        containerFirst = !containerFirst;
        container += ours;
        state.SetIterationTime(ours);
    }
    double bytes = double(chunkCount * chunkSize) * double(state.iterations());
    state.counters["plain_MBps"] = bytes / plain / 1e6;
    state.counters["container_MBps"] = bytes / container / 1e6;
    state.counters["ratio(of_plain)"] = plain / container;
    state.SetBytesProcessed(int64_t(bytes));
}

// New files each iteration, up to the last write reaching the system; the container's side
// header is saved untimed (BM_SaveSideHeader times it), and both files are synced untimed.
void BM_WriteAgainstPlainFile(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    runPaired(
        state,
        [&] {
            for (const char* name : { "write.zpd", "write.zhd", "plain.bin" })
                std::filesystem::remove(folder / name);
        },
        [&] {
            std::unique_ptr<File> file(openFile(folder / "write.zpd", true));
            FormattedStream container(file.get(), String((folder / "write.zhd").c_str()));
            double start = Timer::timeStamp();
            writeChunks(container, chunkCount, piece);
            file->flushBuffer();
            double seconds = Timer::timeStamp() - start;
            container.compressTimeBudget = 0;
            container.writeHeader();
            settle(folder / "write.zpd", false);
            return seconds;
        },
        [&] {
            std::unique_ptr<File> file(openFile(folder / "plain.bin", true));
            double start = Timer::timeStamp();
            writePlain(*file, chunkCount, piece);
            double seconds = Timer::timeStamp() - start;
            settle(folder / "plain.bin", false);
            return seconds;
        });
}
BENCHMARK(BM_WriteAgainstPlainFile)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Argument 1: both files in the page cache; 0: neither.
void BM_ReadRandomAgainstPlainFile(benchmark::State& state)
{
    bool warm = state.range(0) != 0;
    ScratchFolder folder;
    std::vector<uint8_t> piece = pieceBytes();
    {
        std::unique_ptr<File> file(openFile(folder / "read.zpd", true));
        FormattedStream container(file.get(), String((folder / "read.zhd").c_str()));
        writeChunks(container, chunkCount, piece);
        container.writeHeader();
        std::unique_ptr<File> plain(openFile(folder / "plain.bin", true));
        writePlain(*plain, chunkCount, piece);
    }
    std::vector<int> order = randomOrder(chunkCount);
    std::vector<uint8_t> into(static_cast<size_t>(chunkSize));
    std::unique_ptr<File> file(openFile(folder / "read.zpd", false));
    FormattedStream container(file.get(), String((folder / "read.zhd").c_str()));
    std::unique_ptr<File> plain(openFile(folder / "plain.bin", false));
    runPaired(
        state,
        [&] {
            settle(folder / "read.zpd", warm);
            settle(folder / "plain.bin", warm);
        },
        [&] {
            double start = Timer::timeStamp();
            for (int id : order) {
                container.openChunk(PREV, id);
                benchmark::DoNotOptimize(container.read(into.data(), chunkSize));
            }
            return Timer::timeStamp() - start;
        },
        [&] {
            double start = Timer::timeStamp();
            for (int index : order)
                benchmark::DoNotOptimize(plain->readAt(into.data(), chunkSize, index * chunkSize));
            return Timer::timeStamp() - start;
        });
}
BENCHMARK(BM_ReadRandomAgainstPlainFile)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRandomAgainstPlainFile)->Arg(0)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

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
