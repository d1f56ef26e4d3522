/*
 * Runs FormattedStream over real container files, with its header either inside the container or
 * in a side file, and checks what a reopen finds after saves, truncations, failed syncs and kills.
 * DiskContainer owns the open file and stream; its open() first closes the pair before it, which
 * saves pending changes, so calling it again is how a test reopens. Expected contents come from
 * sampleContents() or from a ChunkModel to which RandomOperations applies the same changes as to
 * the stream. The crash test does its work in a forked child that KillSwitchStream kills, then
 * replays the same seed on a model alone to learn which states are allowed.
 */
#include "platform/ChunkContainerModel.h"
#include "platform/TemporaryFolder.h"

#include "core/FormattedStream.h"
#include "platform/linux/File.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvel;
using namespace orvel::testing;

namespace {

constexpr uint32_t PREV = fourCC("PREV");

// Reads past File and FormattedStream, straight from the disk. A file that cannot be opened gives
// no bytes and records no failure.
Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file; the stream closes on return, so the bytes are there for the next open.
void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A container on disk. Syncing is cheap on a small tmpfs, which the tests use when they may.
class DiskContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        inMemoryFileSystem = m_folder.mountSmallFileSystem("disk", "256m");
        // Without the mount the tests run in the temporary folder itself.
        m_root = inMemoryFileSystem ? m_folder / "disk" : m_folder.path();
        containerPath = m_root + "/previews.zpd";
        sidePath = m_root + "/previews.zhd";
    }
    // Opens the container, leaving out what the caller did before, and selects the header mode: an
    // empty side path means a header inside the container. The reference returned dies with the
    // next open() or close().
    FormattedStream& open(bool sideHeader)
    {
        // Has to come first: destroying the old stream saves its header, and the new stream must
        // read that one.
        close();
        m_file = std::make_unique<File>();
        EXPECT_TRUE(m_file->open(String(containerPath.c_str()), FileReadWrite, true, false));
        m_container = std::make_unique<FormattedStream>(m_file.get(), sideHeader ? String(sidePath.c_str()) : String());
        return *m_container;
    }
    void close()
    {
        // The stream goes before the file because it holds a plain pointer to it and may still
        // write a pending header through it.
        m_container.reset();
        m_file.reset();
    }
    // Members are destroyed in reverse order, which would take m_folder away while the file and
    // stream are still open. Closing here lets them finish first.
    void TearDown() override { close(); }

    std::string containerPath;
    std::string sidePath;
    // Every header save syncs: on a real disk the tests make fewer of them.
    bool inMemoryFileSystem { false };
    std::unique_ptr<File> m_file;
    std::unique_ptr<FormattedStream> m_container;

private:
    TemporaryFolder m_folder;
    std::string m_root;
};

ContainerContents sampleContents()
{
    return { { { PREV, 1 }, patternBytes(700, 1) }, { { PREV, 2 }, patternBytes(3000, 2) },
        { { fourCC("META"), 0 }, patternBytes(40, 3) } };
}

// The contents must include chunk 2 of PREV, which is given a name at the end. Names are not part
// of ContainerContents, so comparing contents does not cover them; tests look the chunk up by name
// for that.
void fill(FormattedStream& fs, const ContainerContents& contents)
{
    for (const auto& [key, bytes] : contents)
        putChunk(fs, key.first, key.second, bytes);
    fs.renameChunk(PREV, 2, "IMG_0001.JPG");
}

TEST_F(DiskContainer, SideHeaderRoundTrip)
{
    fill(open(true), sampleContents());
    m_container->writeHeader();
    close();
    Bytes side = fileBytes(sidePath);
    ASSERT_GE(side.size(), 8u);
    // A side header is framed by two marks, DHDR at the start and DEOF at the end; the last one
    // shows that it was written whole.
    EXPECT_EQ(std::memcmp(side.data(), "DHDR", 4), 0);
    EXPECT_EQ(std::memcmp(side.data() + side.size() - 4, "DEOF", 4), 0);
    Bytes container = fileBytes(containerPath);
    // With a side header, bytes 8 to 15 of the container stay zero.
    EXPECT_EQ(Bytes(container.begin() + 8, container.begin() + 16), Bytes(8, 0));

    FormattedStream& again = open(true);
    EXPECT_EQ(contentsOf(again), sampleContents());
    // Starts as an id that no chunk here has, so the 2 must come from the lookup by name.
    int32_t id = -1;
    again.openChunk(PREV, String("IMG_0001.JPG"), &id);
    EXPECT_EQ(id, 2);
}

TEST_F(DiskContainer, SideHeaderWithoutEndMarkerIsIgnored)
{
    fill(open(true), sampleContents());
    // No explicit save: closing the stream writes the side header.
    close();
    Bytes side = fileBytes(sidePath);
    // One byte less is enough to break the end mark.
    side.pop_back();
    writeBytes(sidePath, side);
    Bytes before = fileBytes(containerPath);

    FormattedStream& again = open(true);
    // The chunks are not found without their header, yet the container is treated as empty and not
    // as damaged, so it still takes writes.
    EXPECT_TRUE(again.chunkTypeList().empty());
    EXPECT_FALSE(again.refusesWrites());
    close();
    // Opening and closing without a change must leave the container's bytes alone.
    EXPECT_EQ(fileBytes(containerPath), before);
}

TEST_F(DiskContainer, HeaderLeftAtTheMoveFileIsTakenBack)
{
    fill(open(true), sampleContents());
    close();
    // Swaps the 4 characters of ".zhd" for "Move.zhd", so previews.zhd becomes previewsMove.zhd.
    std::string movePath = sidePath.substr(0, sidePath.size() - 4) + "Move.zhd";
    std::filesystem::rename(sidePath, movePath);

    EXPECT_EQ(contentsOf(open(true)), sampleContents());
    EXPECT_TRUE(std::filesystem::exists(sidePath));
    EXPECT_FALSE(std::filesystem::exists(movePath));
}

TEST_F(DiskContainer, FormatTwoSideContainerIsKeptAcrossASave)
{
    // 16 bytes of file start and 100 of chunk content, which is why the content goes in at 16
    // below.
    Bytes container(116, 0);
    const char word[8] = { 0, 0, 0, 0, 'O', 'R', 'V', '2' };
    std::memcpy(container.data(), word, 8);
    Bytes content = patternBytes(100, 4);
    std::copy(content.begin(), content.end(), container.begin() + 16);
    writeBytes(containerPath, container);
    Bytes side { 'D', 'H', 'D', 'R' };
    // The entry has to agree with the bytes laid out above: chunk 8 of PREV, at offset 16, 100
    // bytes long.
    Bytes data = headerDataBytes(2, { { PREV, 8, 16, 100, "old name", 0 } }, {});
    side.insert(side.end(), data.begin(), data.end());
    side.insert(side.end(), { 'D', 'E', 'O', 'F' });
    writeBytes(sidePath, side);

    FormattedStream& fs = open(true);
    // Loading alone keeps the old format; it is the save below that moves the container to format
    // 3.
    EXPECT_EQ(fs.format, 2);
    putChunk(fs, PREV, 9, patternBytes(10, 5));
    fs.writeHeader();
    // Byte 7 is the digit that ends "ORV2". It can be read here with the stream still open because
    // the save has already written it.
    EXPECT_EQ(fileBytes(containerPath)[7], '3');
    FormattedStream& again = open(true);
    EXPECT_EQ(again.format, 3);
    int32_t id = -1;
    // The chunk from the old format must keep its id, name and bytes through the conversion.
    again.openChunk(PREV, String("old name"), &id);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(readChunk(again, PREV, 8), content);
}

TEST_F(DiskContainer, EveryTruncationOfASideHeaderOrItsContainerLoadsCleanlyOrRefuses)
{
    fill(open(true), sampleContents());
    close();
    const Bytes side = fileBytes(sidePath);
    const Bytes container = fileBytes(containerPath);
    // Tries each length short of the whole, from an empty file on; the full length is left out
    // because that header is valid.
    for (size_t length = 0; length < side.size(); ++length) {
        SCOPED_TRACE("side file of " + std::to_string(length) + " bytes");
        writeBytes(sidePath, Bytes(side.begin(), side.begin() + long(length)));
        FormattedStream& fs = open(true);
        EXPECT_TRUE(fs.chunkTypeList().empty());
        EXPECT_FALSE(fs.refusesWrites());
        close();
        EXPECT_EQ(fileBytes(containerPath), container);
    }
    // The side header is made whole again, so that from here on only the container is damaged.
    writeBytes(sidePath, side);
    for (size_t length = 1; length < container.size(); ++length) {
        SCOPED_TRACE("container of " + std::to_string(length) + " bytes");
        Bytes cut(container.begin(), container.begin() + long(length));
        writeBytes(containerPath, cut);
        FormattedStream& fs = open(true);
        EXPECT_TRUE(fs.chunkTypeList().empty());
        // From 16 bytes on, the side header names chunks that the cut container no longer holds in
        // full, so writes must be refused. Below 16 bytes the file start itself is incomplete, and
        // either answer is accepted.
        EXPECT_TRUE(length < 16 || fs.refusesWrites());
        // tablesProblem() describes an inconsistency, so an empty text means that the tables agree
        // with each other.
        EXPECT_EQ(tablesProblem(fs), "");
        close();
        // Where writes were not refused, closing may have saved another header, so the whole one
        // is put back for the next length.
        writeBytes(sidePath, side);
    }
}

TEST_F(DiskContainer, AFailedSideSaveKeepsTheChangesPending)
{
    // Declared before the stream so that it is destroyed after it: the stream still uses the file
    // while it goes.
    File file;
    ASSERT_TRUE(file.open(String(containerPath.c_str()), FileReadWrite, true, false));
    // No folder of this name exists, so the side file cannot be created there.
    FormattedStream fs(&file, String((containerPath + ".missing/previews.zhd").c_str()));
    putChunk(fs, PREV, 1, patternBytes(10, 1));
    fs.writeHeader();
    // Staying dirty is what lets a later save try again.
    EXPECT_TRUE(fs.isHeaderDirty());
    EXPECT_FALSE(fs.saveProblem().empty());
}

// A container made in this run that never held a chunk reads back empty from its file header
// alone: its close writes no side header, nor syncs anything. One that held chunks, or a side
// header left on the disk that could describe chunks it does not hold, is saved as before.
TEST_F(DiskContainer, OnlyAContainerThatHeldChunksOrHasAHeaderOnDiskSavesOne)
{
    struct Case {
        const char* name;
        bool staleHeaderOnDisk;
        bool putAndRemoveAChunk;
        bool savedBetween;
        // "Held one, never saved" expects none: the chunk came and went before any header reached
        // the disk, so nothing there is out of date. Once a header has named the chunk, closing
        // must replace it.
        bool headerAfterClose;
    };
    const Case cases[] = {
        { "never held a chunk", false, false, false, false },
        { "held one, never saved", false, true, false, false },
        { "held one, saved, then emptied", false, true, true, true },
        { "a header left by an earlier container", true, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream of the case before has to be closed before the files go; closed later, it
        // could write them again.
        close();
        std::filesystem::remove(containerPath);
        std::filesystem::remove(sidePath);
        if (c.staleHeaderOnDisk) {
            fill(open(true), sampleContents());
            close();
            // Only the container goes, leaving a side header that names three chunks which the new
            // container does not have.
            std::filesystem::remove(containerPath);
        }
        FormattedStream& fs = open(true);
        if (c.putAndRemoveAChunk) {
            putChunk(fs, PREV, 1, patternBytes(300, 1));
            if (c.savedBetween)
                fs.writeHeader();
            fs.deleteChunk(PREV, 1);
        }
        close();
        EXPECT_EQ(std::filesystem::exists(sidePath), c.headerAfterClose);
        FormattedStream& again = open(true);
        EXPECT_FALSE(again.refusesWrites()) << again.loadProblem();
        EXPECT_TRUE(contentsOf(again).empty());
        // It takes chunks as any other, and keeps them.
        fill(again, sampleContents());
        // The inner open() first closes the stream just filled, and so saves it.
        EXPECT_EQ(contentsOf(open(true)), sampleContents());
    }
}

// The new header goes in place only once the container's bytes are on the disk: a container
// that cannot be synced keeps the header it had, and its changes stay to be saved.
TEST_F(DiskContainer, AContainerThatCannotBeSyncedKeepsItsSavedHeader)
{
    class UnsyncableFile : public File {
    public:
        // While refusing, it reports failure without syncing at all; otherwise it is the real
        // sync.
        bool syncToDisk() override { return !refuseSyncs && File::syncToDisk(); }
        bool refuseSyncs { false };
    };
    UnsyncableFile file;
    ASSERT_TRUE(file.open(String(containerPath.c_str()), FileReadWrite, true, false));
    {
        FormattedStream fs(&file, String(sidePath.c_str()));
        fill(fs, sampleContents());
        fs.writeHeader();
        // A good save first, so that there is a header on the disk for the failing one to spare.
        ASSERT_FALSE(fs.isHeaderDirty()) << fs.saveProblem();
        Bytes saved = fileBytes(sidePath);

        file.refuseSyncs = true;
        putChunk(fs, PREV, 9, patternBytes(500, 9));
        fs.writeHeader();
        EXPECT_TRUE(fs.isHeaderDirty());
        EXPECT_FALSE(fs.saveProblem().empty());
        EXPECT_EQ(fileBytes(sidePath), saved);
        // Syncs work again before the stream is destroyed at the end of the block, so its closing
        // save can write the chunk still pending. The last comparison expects that chunk 9.
        file.refuseSyncs = false;
    }
    file.close();
    ContainerContents expected = sampleContents();
    expected[{ PREV, 9 }] = patternBytes(500, 9);
    EXPECT_EQ(contentsOf(open(true)), expected);
}

// The chunks a container's bytes give with a side header's bytes, read from copies of both.
ContainerContents contentsWith(const std::string& folder, const Bytes& container, const Bytes& side)
{
    // On copies, neither loading nor the save at closing can change the files of the container
    // still in use.
    std::string containerCopy = folder + "/copy.zpd";
    std::string sideCopy = folder + "/copy.zhd";
    writeBytes(containerCopy, container);
    writeBytes(sideCopy, side);
    File file;
    EXPECT_TRUE(file.open(String(containerCopy.c_str()), FileReadWrite, true, false));
    ContainerContents contents;
    {
        FormattedStream fs(&file, String(sideCopy.c_str()));
        EXPECT_FALSE(fs.refusesWrites()) << fs.loadProblem();
        contents = contentsOf(fs);
    }
    return contents;
}

// A run of saves for now (each header outlives a killed program) leaves the space of the header
// last saved to the disk untouched: after any of them, the container's bytes read with that
// header (a power cut) give the chunks it named, and with the newest one the chunks as they are.
TEST_F(DiskContainer, HeadersSavedForNowLeaveTheOneOnTheDiskWhole)
{
    std::string folder = std::filesystem::path(containerPath).parent_path();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Each seed starts without files, and the stream of the seed before must not save into the
        // new ones.
        close();
        std::filesystem::remove(containerPath);
        std::filesystem::remove(sidePath);
        RandomOperations operations(seed, OperationSet::CrashSafe);
        ChunkModel model;
        FormattedStream& fs = open(true);
        ContainerContents onDisk;
        Bytes diskHeader;
        for (int step = 1; step <= 30; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            operations.apply(model, &fs);
            // Steps 3, 13 and 23 save to the disk and become the state to fall back to; the other
            // steps save for now only.
            if (step % 10 == 3) {
                fs.writeHeader();
                EXPECT_FALSE(fs.awaitsDiskSave());
                onDisk = model.contents;
                diskHeader = fileBytes(sidePath);
                continue;
            }
            fs.writeHeaderForNow();
            // A new container that never held a chunk has nothing to save.
            if (model.contents.empty() && !std::filesystem::exists(sidePath))
                continue;
            ASSERT_TRUE(fs.awaitsDiskSave()) << fs.saveProblem();
            ASSERT_EQ(tablesProblem(fs), "");
            Bytes container = fileBytes(containerPath);
            ASSERT_EQ(contentsWith(folder, container, fileBytes(sidePath)), model.contents);
            // Nothing to compare until a disk save has left a header. At step 12, say, the
            // container's present bytes read with the header of step 3 must still give the chunks
            // of step 3, so space freed in between may not have been reused.
            if (!diskHeader.empty())
                ASSERT_EQ(contentsWith(folder, container, diskHeader), onDisk);
        }
    }
    // Closed, the container saves its header to the disk.
    close();
    FormattedStream& again = open(true);
    EXPECT_FALSE(again.refusesWrites());
}

// The parameter is true for a header in a side file and false for one inside the container.
class EveryHeaderMode : public DiskContainer, public ::testing::WithParamInterface<bool> { };

TEST_P(EveryHeaderMode, RandomOperationsMatchTheModel)
{
    bool sideHeader = GetParam();
    // Fixed seeds make a failing step come up again at the same place.
    RandomOperations operations(sideHeader ? 11 : 12, OperationSet::All);
    ChunkModel model;
    FormattedStream* fs = &open(sideHeader);
    // A generator of its own chooses the saves and reopens, so that changing them does not alter
    // the sequence of operations.
    std::mt19937 steps(5);
    for (int step = 0; step < 500; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::string mismatch;
        operations.apply(model, fs, &mismatch);
        ASSERT_EQ(mismatch, "");
        // Of 25 equally likely values, four save or reopen and the other 21 do nothing, so changes
        // pile up unsaved between them.
        switch (steps() % 25) {
        case 0:
            fs->writeHeader();
            break;
        case 3:
            fs->writeHeaderForNow();
            break;
        case 1:
            // Reopens without saving, so the save made by closing has to be enough. The pointer
            // must be taken anew because the old stream is gone.
            fs = &open(sideHeader);
            break;
        case 2:
            fs->writeHeader();
            fs = &open(sideHeader);
            break;
        }
        ASSERT_EQ(tablesProblem(*fs), "");
        ASSERT_FALSE(fs->refusesWrites());
        ASSERT_EQ(contentsOf(*fs), model.contents);
        // Equal contents do not show how the bytes are stored, so whether each chunk is compressed
        // is checked separately.
        for (const auto& [key, compressed] : model.compressed) {
            const FSChunk* chunk = fs->getChunk(fs->getChunkTypeNode(key.first), key.second);
            ASSERT_NE(chunk, nullptr);
            ASSERT_EQ(chunk->compression != 0, compressed);
        }
    }
}

// The container's stream, killed at its n-th write (half written, or with the buffered bytes
// lost), or a moment after its n-th flush, which starts every header save.
class KillSwitchStream : public Stream {
public:
    // A count of 1 strikes at the first write or flush. With -1 it never strikes, since the count
    // is lowered before it is compared with zero and only moves further away.
    KillSwitchStream(File& file, long long writesBeforeKill, long long flushesBeforeKill, bool tearWrite, int delay)
        : m_file(file)
        , m_writesLeft(writesBeforeKill)
        , m_flushesLeft(flushesBeforeKill)
        , m_tearWrite(tearWrite)
        , m_delay(delay)
    {
    }
    long long read(void* bytes, long long count) override { return m_file.read(bytes, count); }
    long long write(const void* bytes, long long count) override
    {
        ++writes;
        if (--m_writesLeft == 0) {
            if (m_tearWrite) {
                // Half of the bytes are written and flushed out of the program, so the file really
                // holds a torn write. Without this step, whatever still sits in the program's
                // buffer is lost, as SIGKILL leaves no chance to flush it.
                m_file.write(bytes, count / 2);
                m_file.flushBuffer();
            }
            raise(SIGKILL);
        }
        return m_file.write(bytes, count);
    }
    void setPosition(long long offset, StreamRelative relative) override { m_file.setPosition(offset, relative); }
    long long position() const override { return m_file.position(); }
    long long size() const override { return m_file.size(); }
    void setSize(long long size) override { m_file.setSize(size); }
    void flushBuffer() override
    {
        // The flush is done before the countdown, so the kill falls into the work that follows it.
        m_file.flushBuffer();
        ++flushes;
        if (--m_flushesLeft == 0) {
            // Copied so that the thread does not reach into the stream, which may be gone by the
            // time it wakes.
            int delay = m_delay;
            std::thread([delay] {
                usleep(useconds_t(delay));
                raise(SIGKILL);
            }).detach();
        }
    }

    // Counted whether or not a kill is set, so a full run can measure how many there are to choose
    // from.
    long long writes { 0 };
    long long flushes { 0 };

private:
    // Not owned: the file must outlive this stream.
    File& m_file;
    long long m_writesLeft;
    long long m_flushesLeft;
    bool m_tearWrite;
    int m_delay;
};

// The child and the replay that predicts its states must take the same number of steps.
constexpr int crashSteps = 24;

// The child's work: two operations and a header save per step, each save reported on `reportTo`
// (when not -1). False when the container could not be opened.
bool runSteps(const std::string& path, const std::string& sidePath, uint32_t seed, KillSwitchStream& stream,
    File& file, int reportTo)
{
    // The stream was built around this file before it was open; nothing may go through it until
    // this has succeeded.
    if (!file.open(String(path.c_str()), FileReadWrite, true, false))
        return false;
    // Writes through the kill switch and not to the file directly, so that its writes and flushes
    // are counted.
    FormattedStream fs(&stream, String(sidePath.c_str()));
    ChunkModel model;
    RandomOperations operations(seed, OperationSet::CrashSafe);
    for (int step = 1; step <= crashSteps; ++step) {
        operations.apply(model, &fs);
        operations.apply(model, &fs);
        fs.writeHeader();
        // Reported only after the save has returned, so a step that was read from the pipe is
        // known to have been saved.
        if (reportTo >= 0 && ::write(reportTo, &step, sizeof step) != sizeof step)
            return false;
    }
    return true;
}

TEST_P(EveryHeaderMode, ACrashReopensTheLastSavedOrTheNewState)
{
    bool sideHeader = GetParam();
    std::mt19937 trials(sideHeader ? 21 : 22);
    int trialCount = inMemoryFileSystem ? 60 : 15;
    for (int trial = 0; trial < trialCount; ++trial) {
        uint32_t seed = trials();
        SCOPED_TRACE("trial " + std::to_string(trial));

        // A run to the end counts the writes and flushes among which the kill is placed.
        long long writes = 0;
        long long flushes = 0;
        {
            std::filesystem::remove(containerPath);
            std::filesystem::remove(sidePath);
            File file;
            // Neither count is ever reached, so this stream only counts. The counts are read after
            // runSteps() returns and so include the closing of its stream.
            KillSwitchStream counter(file, -1, -1, false, 0);
            ASSERT_TRUE(runSteps(containerPath, sideHeader ? sidePath : std::string(), seed, counter, file, -1));
            writes = counter.writes;
            flushes = counter.flushes;
        }
        bool killAtFlush = trials() % 3 == 0;
        // Gives 1 up to the number counted: with 200 writes, the kill falls on one from 1 to 200.
        // About a third of the trials kill after a flush instead.
        long long killAt = 1 + trials() % uint32_t(killAtFlush ? flushes : writes);
        bool tear = trials() % 2 == 0;
        int delay = int(trials() % 2000);
        // The child has to start from nothing as the counting run did, or the counts would not fit
        // its writes.
        std::filesystem::remove(containerPath);
        std::filesystem::remove(sidePath);

        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            File file;
            KillSwitchStream stream(file, killAtFlush ? -1 : killAt, killAtFlush ? killAt : -1, tear, delay);
            bool ran = runSteps(containerPath, sideHeader ? sidePath : std::string(), seed, stream, file, report[1]);
            // Leaves at once, without running the test program's own cleanup in the child. Code 2
            // marks a run that could not open the container or report a step.
            _exit(ran ? 0 : 2);
        }
        ::close(report[1]);
        int saved = 0;
        // Ends when no process holds the write end any more, which is why the parent has closed
        // its own copy. The last number read is the last save known to be complete, or 0 if there
        // was none.
        for (int step; read(report[0], &step, sizeof step) == sizeof step;)
            saved = step;
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A delayed kill may come too late to hit a child that has already finished, so a normal
        // end with code 0 is accepted too.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        // The states after each save, replayed without a container.
        std::vector<ContainerContents> states { {} };
        ChunkModel model;
        RandomOperations operations(seed, OperationSet::CrashSafe);
        for (int step = 1; step <= crashSteps; ++step) {
            // Two operations a step, as in runSteps(), or the states would drift apart from the
            // child's.
            operations.apply(model, nullptr);
            operations.apply(model, nullptr);
            states.push_back(model.contents);
        }

        FormattedStream& fs = open(sideHeader);
        ASSERT_FALSE(fs.refusesWrites()) << fs.loadProblem();
        ASSERT_EQ(tablesProblem(fs), "");
        ContainerContents reopened = contentsOf(fs);
        bool asSaved = reopened == states[size_t(saved)];
        // The kill can land after the new header is in place but before its step is reported. With
        // 7 as the last report, states 7 and 8 are both right; after step 24 there is no next one.
        bool asNext = saved < crashSteps && reopened == states[size_t(saved) + 1];
        EXPECT_TRUE(asSaved || asNext) << "saved step " << saved << ", " << reopened.size() << " chunks";
        // Closed before the next trial removes the files and forks, so the child inherits no open
        // container.
        close();
    }
}

// Names the two runs InFile and SideFile in the test output instead of numbering them.
INSTANTIATE_TEST_SUITE_P(HeaderModes, EveryHeaderMode, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "SideFile" : "InFile"; });

} // namespace
