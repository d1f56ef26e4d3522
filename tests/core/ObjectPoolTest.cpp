/*
 * Checks the life of retain-counted objects and the registry that creates them by type. A new
 * object floats outside the pool until its first retain or release; a sweep then moves pooled
 * objects with a count of zero to a queue, and a deletion thread destroys them. Each Probe reports
 * its destruction to a global log under an id, since its pointer may not be used afterwards. The
 * fixture resets the shared pool and freezes its clock, so that sweeps happen when a test asks or
 * moves the time. Tests pause deletion where they must look at swept objects.
 */
#include "core/Object.h"
#include "core/ObjectPool.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// Long enough never to fire on a working pool; only a hang ends there.
constexpr auto hangGuard = std::chrono::seconds(30);

// Frozen unless a test moves it, so that no sweep happens behind a test's back.
std::atomic<double> fakeNow { 1000.0 };
double fakeClock() { return fakeNow.load(); }
// Moves on by fakeStep at every reading: a sweep then seems to take two steps.
std::atomic<double> fakeStep { 0.0 };
// fetch_add returns the value before the step: from 101 with a step of 3, the readings are 101,
// 104 and 107.
double steppingClock() { return fakeNow.fetch_add(fakeStep.load()); }

// What a destructor knows about its own run: the thread it ran on, and whether willBeDeleted() had
// been called by then.
struct Deletion {
    std::thread::id thread;
    bool hookRanFirst;
};

// Records the destruction of every Probe.
class DeletionLog {
public:
    // Locked because worker threads create probes too.
    int newID()
    {
        std::lock_guard lock(m_mutex);
        return m_nextID++;
    }

    void record(int id, Deletion deletion)
    {
        std::lock_guard lock(m_mutex);
        m_deletions[id] = deletion;
        m_changed.notify_all();
    }

    // The predicate looks at the stored record, so a deletion that happened before the call is
    // found at once. False means that the guard time ran out.
    bool waitFor(int id)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, hangGuard, [&] { return m_deletions.count(id) > 0; });
    }

    bool wasDeleted(int id)
    {
        std::lock_guard lock(m_mutex);
        return m_deletions.count(id) > 0;
    }

    // The id must already be recorded, as at() throws for a missing one. Tests call waitFor() or
    // wasDeleted() first.
    Deletion deletionOf(int id)
    {
        std::lock_guard lock(m_mutex);
        return m_deletions.at(id);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Deletion> m_deletions;
    int m_nextID { 0 };
};

DeletionLog deletionLog;

class Probe : public Object {
public:
    Probe() = default;
    // Retaining in the constructor pools the held object with this probe as its holder. The
    // matching release is in the destructor, so the two form a chain in which one deletion makes
    // the next possible.
    explicit Probe(Object* heldUntilDeleted)
        : m_held(heldUntilDeleted)
    {
        m_held->retain();
    }

    ~Probe() override
    {
        // A destructor may release and sweep: the deletion thread holds no pool lock.
        if (m_held) {
            m_held->release();
            Object::flushPool();
        }
        // Recorded last, so once the log knows a holder's id, the object it held has been released
        // and swept.
        deletionLog.record(id, { std::this_thread::get_id(), m_hookRan });
    }

    // The flag is read in the destructor, which is how the log learns that the hook came first.
    void willBeDeleted() override { m_hookRan = true; }

    // Tests copy this before they let an object go, because reading it from a deleted probe is not
    // allowed.
    const int id { deletionLog.newID() };

private:
    Object* m_held { nullptr };
    bool m_hookRan { false };
};

ObjectPool& pool() { return ObjectPool::shared(); }

class ObjectPoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pool is shared by the whole process, so clock and state are set anew for each test.
        pool().setClockForTesting(fakeClock);
        pool().resetForTesting();
    }

    void TearDown() override
    {
        // Resumes deletion even when a test ended early on a failed ASSERT while it was paused.
        Object::stopDeletePoolExecution(false);
        Object::flushPool();
    }

    static bool sweepAndWaitFor(const Probe* probe)
    {
        // Read before the sweep: the deletion thread may destroy the probe before flushPool() even
        // returns.
        int id = probe->id;
        Object::flushPool();
        return deletionLog.waitFor(id);
    }

    // Releases the held probes, lets deletion run and waits for them and the other ids.
    static void releaseAndWaitForDeletions(std::vector<int> ids, const std::vector<Probe*>& held)
    {
        for (Probe* probe : held) {
            // The id is taken before the release, after which the probe may be swept at any time.
            ids.push_back(probe->id);
            probe->release();
        }
        Object::stopDeletePoolExecution(false);
        Object::flushPool();
        for (int id : ids)
            EXPECT_TRUE(deletionLog.waitFor(id)) << id;
    }
};

TEST_F(ObjectPoolTest, FirstRetainPoolsWithOneHolderAndLastReleaseDeletes)
{
    auto* probe = new Probe;
    probe->retain();
    EXPECT_EQ(probe->retainCount(), 1);
    EXPECT_TRUE(pool().contains(*probe));

    probe->retain();
    probe->release();
    Object::flushPool();
    EXPECT_TRUE(pool().contains(*probe)) << "a held object is not swept";

    probe->release();
    EXPECT_EQ(probe->retainCount(), 0);
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

TEST_F(ObjectPoolTest, ReleaseOfNewObjectPoolsItWithNoHolder)
{
    auto* probe = new Probe;
    probe->release();
    EXPECT_EQ(probe->retainCount(), 0);
    EXPECT_TRUE(pool().contains(*probe));
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

// The probe lives on the stack, so pooling it would end in a delete of memory that new never gave.
// Its destructor runs at the end of the block, and the log shows that no sweep ran it earlier.
TEST_F(ObjectPoolTest, ObjectNeverRetainedStaysOutOfThePool)
{
    int id;
    {
        Probe probe;
        id = probe.id;
        Object::flushPool();
        EXPECT_TRUE(probe.isFloating());
        EXPECT_FALSE(pool().contains(probe));
        EXPECT_FALSE(deletionLog.wasDeleted(id));
    }
    EXPECT_TRUE(deletionLog.wasDeleted(id));
}

TEST_F(ObjectPoolTest, RetainedAgainBeforeTheSweepSurvivesIt)
{
    auto* probe = new Probe;
    probe->release();
    // A count of zero does not doom an object: until a sweep takes it, a retain brings it back.
    probe->retain();
    Object::flushPool();
    EXPECT_EQ(probe->retainCount(), 1);
    EXPECT_TRUE(pool().contains(*probe));

    probe->release();
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

TEST_F(ObjectPoolTest, SetRetainCountPoolsFloatingObject)
{
    auto* probe = new Probe;
    probe->setRetainCount(3);
    EXPECT_EQ(probe->retainCount(), 3);
    EXPECT_TRUE(pool().contains(*probe));

    probe->setRetainCount(0);
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

// A sweep takes objects whose count is exactly zero. At -1 the object stays pooled, and setting
// the count to 0 makes it sweepable again.
TEST_F(ObjectPoolTest, OverReleasedObjectIsNeverSwept)
{
    auto* probe = new Probe;
    probe->release();
    probe->release();
    Object::flushPool();
    EXPECT_EQ(probe->retainCount(), -1);
    EXPECT_TRUE(pool().contains(*probe));

    probe->setRetainCount(0);
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

TEST_F(ObjectPoolTest, ASweepTakesEveryUnheldObjectWhereverItLiesAndKeepsTheHeld)
{
    // H: held, U: unheld, in the order they are pooled; the long ones span the walk's fetches.
    const char* patterns[] = { "U", "H", "UH", "HU", "UUU", "HUUH", "UHUHU", "HHUUUHH",
        "UUUUUUUUUUUUUUUUUUUUHUUUUUUUUUUUUUUUUUUUH", "HUUHHUHUUUHHHUUHUHUHHUUUHUUUUUHHHHUUHUHHUUHUUUH" };
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        // With deletion paused, swept probes stay in the queue undestroyed, so the checks below
        // may still use their pointers.
        Object::stopDeletePoolExecution(true);
        // Takes out what earlier patterns left unheld, so that the count read next changes only by
        // this pattern's probes.
        Object::flushPool();
        size_t before = pool().pooledCount();
        std::vector<Probe*> held;
        std::vector<Probe*> unheld;
        for (const char* kind = pattern; *kind; ++kind) {
            auto* probe = new Probe;
            if (*kind == 'H') {
                probe->retain();
                held.push_back(probe);
            } else {
                probe->release();
                unheld.push_back(probe);
            }
        }
        Object::flushPool();
        // For "UHUHU" five probes were pooled and three swept, which leaves the count two above
        // where it began.
        EXPECT_EQ(pool().pooledCount(), before + held.size());
        for (Probe* probe : held)
            EXPECT_TRUE(pool().contains(*probe)) << probe->id;
        for (Probe* probe : unheld) {
            EXPECT_FALSE(pool().contains(*probe)) << probe->id;
            EXPECT_TRUE(pool().isQueuedForDeletion(probe)) << probe->id;
        }

        // The ids must be collected before deletion resumes in the call below.
        std::vector<int> ids;
        for (Probe* probe : unheld)
            ids.push_back(probe->id);
        releaseAndWaitForDeletions(ids, held);
    }
}

TEST_F(ObjectPoolTest, DestructorsRunOnTheDeletionThreadAfterTheHook)
{
    auto* probe = new Probe;
    int id = probe->id;
    probe->release();
    ASSERT_TRUE(sweepAndWaitFor(probe));

    Deletion deletion = deletionLog.deletionOf(id);
    EXPECT_NE(deletion.thread, std::this_thread::get_id());
    EXPECT_TRUE(deletion.hookRanFirst);
}

TEST_F(ObjectPoolTest, DestructorMayReleaseAndSweep)
{
    auto* held = new Probe;
    int heldID = held->id;
    // The holder itself is still floating. Its release pools it with a count of zero, its
    // destructor then releases the held probe, and the sweep made in that destructor queues the
    // held one for deletion as well.
    auto* holder = new Probe(held);
    EXPECT_EQ(held->retainCount(), 1);

    holder->release();
    EXPECT_TRUE(sweepAndWaitFor(holder));
    EXPECT_TRUE(deletionLog.waitFor(heldID));
}

// The held probe becomes free only when the holder's destructor runs, so one pass over the pool is
// not enough: deleteUnheldNow() has to go on with what its own deletions release.
TEST_F(ObjectPoolTest, DeleteUnheldNowDeletesOnTheCallingThreadWhatDestructorsRelease)
{
    auto* held = new Probe;
    int heldID = held->id;
    auto* holder = new Probe(held);
    int holderID = holder->id;
    auto* kept = new Probe;
    kept->retain();

    holder->release();
    pool().deleteUnheldNow();
    for (int id : { holderID, heldID }) {
        // Asked without waiting, because the deletions must be complete when the call returns.
        ASSERT_TRUE(deletionLog.wasDeleted(id)) << id;
        EXPECT_EQ(deletionLog.deletionOf(id).thread, std::this_thread::get_id()) << id;
        EXPECT_TRUE(deletionLog.deletionOf(id).hookRanFirst) << id;
    }
    EXPECT_TRUE(pool().contains(*kept)) << "a held object stays";
    size_t withKept = pool().pooledCount();
    int keptID = kept->id;
    kept->release();
    pool().deleteUnheldNow();
    EXPECT_TRUE(deletionLog.wasDeleted(keptID));
    // One fewer than before: the kept probe left the pool in the same call that deleted it.
    EXPECT_EQ(pool().pooledCount(), withKept - 1);
}

TEST_F(ObjectPoolTest, DeleteUnheldNowOnlySweepsWhileDeletionIsPaused)
{
    Object::stopDeletePoolExecution(true);
    auto* probe = new Probe;
    probe->release();
    pool().deleteUnheldNow();
    EXPECT_FALSE(deletionLog.wasDeleted(probe->id));
    EXPECT_FALSE(pool().contains(*probe));
    // Still an effect of the call: the probe has moved from the pool to the queue, but its
    // destructor has to wait until deletion resumes.
    EXPECT_TRUE(pool().isQueuedForDeletion(probe));

    int id = probe->id;
    Object::stopDeletePoolExecution(false);
    pool().deleteUnheldNow();
    // Waits instead of asking at once, so the test holds whether this thread or the deletion
    // thread destroys the probe.
    EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, DeleteObjectRunsTheHookFirst)
{
    auto* probe = new Probe;
    int id = probe->id;
    // Works on a floating object that the pool has never seen, and destroys it before returning.
    deleteObject(probe);
    ASSERT_TRUE(deletionLog.wasDeleted(id));
    EXPECT_TRUE(deletionLog.deletionOf(id).hookRanFirst);
    // Null is accepted and does nothing.
    deleteObject(nullptr);
}

TEST_F(ObjectPoolTest, AttachmentsSweepAtMostOncePerSecond)
{
    Object::stopDeletePoolExecution(true);
    std::vector<Probe*> held;
    // The first retain of a new object attaches it to the pool, and that is the moment when a due
    // sweep runs. The probes stay held, so they are not swept themselves.
    auto attachAt = [&](double now) {
        fakeNow = now;
        held.push_back(new Probe);
        held.back()->retain();
    };

    // The first attachment of a fresh process only starts the timer, however late it comes.
    fakeNow = 5000.0;
    auto* first = new Probe;
    first->release();
    EXPECT_TRUE(pool().contains(*first));

    // Only 0.9 s after the timer started at 5000.0, so no sweep is due.
    attachAt(5000.9);
    EXPECT_TRUE(pool().contains(*first));

    // A release of a new object sweeps when due, and is still held itself during that sweep.
    auto* late = new Probe;
    fakeNow = 5001.0;
    // The release attaches the probe with a count that drops to zero only after the sweep. Without
    // that order the sweep could take the object while its own release is still at work.
    late->release();
    EXPECT_TRUE(pool().isQueuedForDeletion(first));
    EXPECT_TRUE(pool().contains(*late));

    attachAt(5001.9);
    EXPECT_TRUE(pool().contains(*late)) << "the sweep restarted the timer";

    // One second after the sweep at 5001.0. The attachment at 5001.9 came 0.9 s after it and was
    // too early.
    attachAt(5002.0);
    EXPECT_TRUE(pool().isQueuedForDeletion(late));

    releaseAndWaitForDeletions({ first->id, late->id }, held);
}

TEST_F(ObjectPoolTest, ALongSweepSpacesTheNextOnesToTenTimesItsLength)
{
    pool().setClockForTesting(steppingClock);
    Object::stopDeletePoolExecution(true);
    std::vector<Probe*> held;
    // The step applies to this one attachment and returns to 0, so that later readings do not move
    // the time on their own.
    auto attachAt = [&](double now, double step) {
        fakeNow = now;
        fakeStep = step;
        held.push_back(new Probe);
        held.back()->retain();
        fakeStep = 0.0;
    };
    attachAt(100.0, 0.0);
    // Read at 101, then the sweep starts at 104 and ends at 107: it took 3 s.
    attachAt(101.0, 3.0);
    auto* unheld = new Probe;
    // The wait is ten times the sweep's 3 s, counted from the reading at 101, so the next sweep is
    // due at 131. Here 19 s have passed.
    fakeNow = 120.0;
    unheld->release();
    EXPECT_TRUE(pool().contains(*unheld)) << "not due before 30 s after the long sweep began";
    // Half a second short of 131, so the unheld probe must still be in the pool.
    attachAt(130.5, 0.0);
    EXPECT_TRUE(pool().contains(*unheld));
    attachAt(131.0, 0.0);
    EXPECT_TRUE(pool().isQueuedForDeletion(unheld));
    // That sweep took no time: a second apart again.
    auto* next = new Probe;
    next->release();
    // The sweep at 131.0 measured no time, so the spacing is back at its minimum of one second:
    // 131.9 is too early and 132.0 is due.
    attachAt(131.9, 0.0);
    EXPECT_TRUE(pool().contains(*next));
    attachAt(132.0, 0.0);
    EXPECT_TRUE(pool().isQueuedForDeletion(next));

    // Deletion is still paused, so the swept probes can be asked for their ids.
    std::vector<int> ids { unheld->id, next->id };
    for (Probe* probe : held) {
        ids.push_back(probe->id);
        probe->release();
    }
    pool().setClockForTesting(fakeClock);
    Object::stopDeletePoolExecution(false);
    Object::flushPool();
    for (int id : ids)
        EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, ASweepAskedForWhenDueWaitsNineTimesTheLastOnesLength)
{
    pool().setClockForTesting(steppingClock);
    Object::stopDeletePoolExecution(true);
    std::vector<int> ids;
    // Makes a pooled probe with no holder and notes its id while the probe certainly exists.
    auto unheld = [&] {
        auto* probe = new Probe;
        ids.push_back(probe->id);
        probe->release();
        return probe;
    };
    // Read at 100 and at 103: the first sweep took 3 s and ended at 103.
    fakeNow = 100.0;
    fakeStep = 3.0;
    // The first sweep after a reset is due at once, unlike the first attachment, which merely
    // starts a timer.
    EXPECT_TRUE(pool().sweepIfDue());
    fakeStep = 0.0;
    Probe* early = unheld();
    // Nine times 3 s after the end at 103 gives 130, so 129.9 must be refused and 130.0 accepted.
    fakeNow = 129.9;
    EXPECT_FALSE(pool().sweepIfDue());
    EXPECT_TRUE(pool().contains(*early));
    fakeNow = 130.0;
    EXPECT_TRUE(pool().sweepIfDue());
    EXPECT_TRUE(pool().isQueuedForDeletion(early));
    // That one took no time: the next is due at once.
    Probe* late = unheld();
    // The clock has not moved since the last sweep. An attachment would have to wait a second, but
    // sweepIfDue() has no such minimum, and nine times zero is zero.
    EXPECT_TRUE(pool().sweepIfDue());
    EXPECT_TRUE(pool().isQueuedForDeletion(late));

    pool().setClockForTesting(fakeClock);
    Object::stopDeletePoolExecution(false);
    Object::flushPool();
    for (int id : ids)
        EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, StoppedDeletionKeepsObjectsQueuedThroughSweeps)
{
    Object::stopDeletePoolExecution(true);
    auto* probe = new Probe;
    int id = probe->id;
    probe->release();
    // Several sweeps check that a later one neither deletes nor loses what an earlier one queued.
    for (int sweep = 0; sweep < 3; ++sweep)
        Object::flushPool();
    EXPECT_TRUE(pool().isQueuedForDeletion(probe));
    EXPECT_FALSE(deletionLog.wasDeleted(id));

    Object::stopDeletePoolExecution(false);
    Object::flushPool();
    EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, CleanupDeletesWhatIsQueuedThenNothingMore)
{
    Object::init();
    Object::stopDeletePoolExecution(true);
    auto* queued = new Probe;
    int queuedID = queued->id;
    queued->release();
    Object::flushPool();
    // Resumed before cleanup so that the thread may delete what it finds in the queue while it
    // drains.
    Object::stopDeletePoolExecution(false);

    // Cleanup returns once the thread has ended, and the thread drains before it ends.
    Object::cleanup();
    EXPECT_TRUE(deletionLog.wasDeleted(queuedID));

    // Taken out of the pool and deleted by nobody, the program ending; still held in the
    // queue, so that no object goes unaccounted for.
    auto* left = new Probe;
    int leftID = left->id;
    left->release();
    // With cleanup done, a sweep still moves the unheld object to the queue but starts no new
    // thread.
    Object::flushPool();
    EXPECT_FALSE(pool().contains(*left));
    EXPECT_TRUE(pool().isQueuedForDeletion(left));
    EXPECT_FALSE(deletionLog.wasDeleted(leftID));
}

TEST_F(ObjectPoolTest, SweepWithoutDeletionThreadStartsOne)
{
    Object::cleanup();
    // The reset undoes the cleanup state. Without it the sweep would leave the probe in the queue,
    // as the end of the cleanup test shows.
    pool().resetForTesting();

    auto* probe = new Probe;
    probe->release();
    EXPECT_TRUE(sweepAndWaitFor(probe));
}

// Eight threads race to be the first holder of each floating probe. One of them pools it and the
// others must add to the same count, so a lost retain would show as a count below 8.
TEST_F(ObjectPoolTest, ConcurrentFirstRetainsCountEveryHolder)
{
    constexpr int threadCount = 8;
    constexpr int rounds = 200;
    std::vector<Probe*> probes;
    for (int round = 0; round < rounds; ++round)
        probes.push_back(new Probe);

    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&] {
            for (Probe* probe : probes)
                probe->retain();
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::vector<int> ids;
    for (Probe* probe : probes) {
        EXPECT_EQ(probe->retainCount(), threadCount);
        ids.push_back(probe->id);
        // Stands in for the eight releases. The id is stored first, since the probe can be swept
        // from here on.
        probe->setRetainCount(0);
    }
    Object::flushPool();
    for (int id : ids)
        EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, RetainsOfManyAtOnceCountEveryHolderBesideSingleRetains)
{
    constexpr int batchThreads = 4;
    constexpr int objectCount = 3000;
    std::vector<Probe*> probes;
    for (int index = 0; index < objectCount; ++index) {
        probes.push_back(new Probe);
        // Every third one is pooled already, with a holder of its own.
        if (index % 3 == 0)
            probes.back()->retain();
    }

    std::vector<std::thread> threads;
    // All batches get the same list, so they meet each other and the single retains on the same
    // objects, some floating and some already pooled.
    for (int thread = 0; thread < batchThreads; ++thread)
        threads.emplace_back([&] { pool().retainEach(probes); });
    threads.emplace_back([&] {
        for (Probe* probe : probes)
            probe->retain();
    });
    for (auto& thread : threads)
        thread.join();

    std::vector<int> ids;
    for (int index = 0; index < objectCount; ++index) {
        Probe* probe = probes[size_t(index)];
        // Four batches and one single retain make 5, plus the early holder of every third object:
        // index 3 has 6 and index 4 has 5.
        EXPECT_EQ(probe->retainCount(), batchThreads + 1 + (index % 3 == 0 ? 1 : 0)) << index;
        EXPECT_TRUE(pool().contains(*probe)) << index;
        ids.push_back(probe->id);
        probe->setRetainCount(0);
    }
    EXPECT_EQ(pool().pooledCount(), size_t(objectCount)) << "each object pooled once";
    Object::flushPool();
    for (int id : ids)
        EXPECT_TRUE(deletionLog.waitFor(id));
}

TEST_F(ObjectPoolTest, ThreadsRetainReleaseAndSweepTogether)
{
    // Real time, so that attachments sweep on their own as well.
    pool().setClockForTesting(nullptr);
    constexpr int threadCount = 4;
    constexpr int objectsPerThread = 2000;
    // Sized before the threads start, and each worker writes to its own inner list, so the ids
    // need no lock.
    std::vector<std::vector<int>> ids(threadCount);
    std::atomic<bool> done { false };

    std::thread sweeper([&] {
        while (!done)
            Object::flushPool();
    });
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threadCount; ++thread) {
        workers.emplace_back([&, thread] {
            for (int i = 0; i < objectsPerThread; ++i) {
                auto* probe = new Probe;
                // Stored before the last release, after which the sweeper may have the probe
                // deleted.
                ids[thread].push_back(probe->id);
                probe->retain();
                probe->retain();
                probe->release();
                probe->release();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    // Set after the workers are joined, so that sweeps compete with them for their whole run.
    done = true;
    sweeper.join();

    // Takes what was released after the sweeper's last pass.
    Object::flushPool();
    for (const auto& threadIDs : ids) {
        // Stops at the first missing deletion, as waiting 30 s for each of up to 8000 ids would
        // take days.
        for (int id : threadIDs)
            ASSERT_TRUE(deletionLog.waitFor(id));
    }
}

TEST(ObjectTest, RootObjectDescribesItself)
{
    Object object;
    EXPECT_EQ(object.asString(), "None Object");
    EXPECT_EQ(object.typeAsString(), "null");
    EXPECT_EQ(object.typeAsID(), fourCC("NULL"));
    // The code packs four ASCII characters with the first in the highest byte: 4E, 55, 4C, 4C
    // spell NULL.
    EXPECT_EQ(Object::classTypeAsID(), 0x4E554C4Cu);
    EXPECT_FALSE(object.stringRepresentationForDisplay());

    Object* copy = object.clone();
    EXPECT_TRUE(copy->isFloating());
    EXPECT_EQ(copy->typeAsID(), fourCC("NULL"));
    deleteObject(copy);
}

TEST(ObjectTest, CopyIsANewFloatingObject)
{
    auto* pooled = new Object;
    pooled->retain();
    // The copy lies on the stack, so taking over the pooled state of its source would let the pool
    // delete it.
    Object copy(*pooled);
    EXPECT_TRUE(copy.isFloating());
    pooled->release();
}

// Makes plain objects and counts them, to tell factories apart.
class CountingFactory : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;

    // The counter tells which of two factories answered, as the objects themselves are alike.
    Object* newObject() override
    {
        ++made;
        return new Object;
    }

    int made { 0 };
};

class NullFactory : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return nullptr; }
};

// A factory whose construction itself creates an object by type.
class NestingFactory : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;

    // Calls back into the registry while the registry is creating an object. If a lock that is not
    // recursive were held around newObject(), this would deadlock.
    Object* newObject() override
    {
        deleteObject(Object::newByType("null"));
        return new Object;
    }
};

TEST(ObjectTypeRegistryTest, LooksUpByExactNameAndCode)
{
    struct Case {
        const char* name;
        ObjectTypeID code;
        const char* typeName;
    };
    const Case cases[] = {
        { "null", fourCC("NULL"), "null" },
        { "string", fourCC("STRI"), "string" },
        { "Null", fourCC("null"), nullptr },
        { "String", fourCC("stri"), nullptr },
        { "nothing", 0, nullptr },
        { "", fourCC("    "), nullptr },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case is looked up by name and by code, and both must agree. A wrong case in either
        // is a miss that gives null, not an object of a near match.
        for (Object* object : { Object::newByType(String(test.name)), Object::newByType(test.code) }) {
            if (!test.typeName) {
                EXPECT_EQ(object, nullptr);
                continue;
            }
            ASSERT_NE(object, nullptr);
            EXPECT_TRUE(object->isFloating());
            EXPECT_EQ(object->typeAsString(), test.typeName);
            EXPECT_EQ(object->typeAsID(), test.code);
            deleteObject(object);
        }
    }
    auto* string = static_cast<String*>(Object::newByType("string"));
    ASSERT_NE(string, nullptr);
    EXPECT_TRUE(string->isEmpty());
    deleteObject(string);
}

TEST(ObjectTypeRegistryTest, NameAndCodeAreReplacedIndependently)
{
    // Two factories share a name but not a code. The later one takes over the name, while the
    // first stays reachable by its own code, so the name lookup counts for the second and TSTA for
    // the first.
    CountingFactory first("testFirst", fourCC("TSTA"));
    CountingFactory second("testFirst", fourCC("TSTB"));

    deleteObject(Object::newByType("testFirst"));
    EXPECT_EQ(second.made, 1);
    deleteObject(Object::newByType(fourCC("TSTA")));
    EXPECT_EQ(first.made, 1);
    deleteObject(Object::newByType(fourCC("TSTB")));
    EXPECT_EQ(second.made, 2);
}

TEST(ObjectTypeRegistryTest, FactoryMayAnswerNull)
{
    NullFactory factory("testNull", fourCC("TNUL"));
    // A null from the factory is passed on by both lookups as it is.
    EXPECT_EQ(Object::newByType("testNull"), nullptr);
    EXPECT_EQ(Object::newByType(fourCC("TNUL")), nullptr);
}

TEST(ObjectTypeRegistryTest, DestroyedFactoryIsForgotten)
{
    {
        // The inner block ends the factory's life, and with it both entries: a name or code left
        // behind would lead to a destroyed object.
        CountingFactory factory("testGone", fourCC("TGON"));
        deleteObject(Object::newByType("testGone"));
        EXPECT_EQ(factory.made, 1);
    }
    EXPECT_EQ(Object::newByType("testGone"), nullptr);
    EXPECT_EQ(Object::newByType(fourCC("TGON")), nullptr);
}

TEST(ObjectTypeRegistryTest, FactoryMayCreateObjectsByType)
{
    NestingFactory factory("testNesting", fourCC("TNST"));
    Object* object = Object::newByType("testNesting");
    EXPECT_NE(object, nullptr);
    deleteObject(object);
}

} // namespace
