#include "core/RWLock.h"
#include "core/RWLockGateStepHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// How long a test gives a thread that must stay blocked the chance to get through wrongly.
// A correct lock passes however long this is.
constexpr auto blockedWindow = std::chrono::milliseconds(50);

template<typename Condition>
void waitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::yield();
}

void waitForWriter(const RWLock& lock)
{
    waitUntil([&] { return lock.hasWriters(); });
}

// Runs `body` on its own thread; `entered` turns true once it has its lock.
class Contender {
public:
    template<typename Body>
    explicit Contender(Body body)
        : m_thread([this, body] {
            body();
            m_entered = true;
        })
    {
    }

    ~Contender() { join(); }

    bool entered() const { return m_entered; }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_entered { false };
    std::thread m_thread;
};

// What the threads of a test did, in the order they did it.
class EventOrder {
public:
    void note(const char* event)
    {
        std::lock_guard guard(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::string> events()
    {
        std::lock_guard guard(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

bool otherThreadCanWrite(RWLock& lock)
{
    return std::async(std::launch::async, [&] {
        if (!lock.writeLock(true))
            return false;
        lock.writeUnlock();
        return true;
    }).get();
}

// Four readers that read without pause while a writer changes two plain fields together: the
// locks alone keep them consistent. `read(reader, check)` calls `check` under its read locks,
// `write(change)` calls `change` under its write locks. Every write gets through, and no reader
// sees one half done.
template<typename Read, typename Write>
void checkWritesAmongBusyReaders(Read read, Write write)
{
    int first = 0;
    int second = 0;
    constexpr int writes = 200;
    std::atomic<bool> writerDone { false };
    std::atomic<bool> torn { false };

    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&, i] {
            while (!writerDone) {
                read(i, [&] {
                    if (first != second)
                        torn = true;
                });
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < writes; ++i) {
            write([&] {
                ++first;
                ++second;
            });
        }
        writerDone = true;
    });

    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(first, writes);
}

TEST(RWLockTest, ReaderReadsAgainWhileAWriterWaits)
{
    RWLock lock;
    lock.lock();
    std::thread writer([&] {
        lock.writeLock();
        lock.writeUnlock();
    });
    waitForWriter(lock);

    lock.lock();
    lock.unlock();
    lock.unlock();
    writer.join();
}

TEST(RWLockTest, NewReaderWaitsBehindAWaitingWriter)
{
    RWLock lock;
    EventOrder order;
    auto note = [&](const char* event) { order.note(event); };

    lock.lock();
    std::thread writer([&] {
        lock.writeLock();
        note("write");
        lock.writeUnlock();
    });
    waitForWriter(lock);
    std::thread reader([&] {
        lock.lock();
        note("read");
        lock.unlock();
    });
    std::this_thread::sleep_for(blockedWindow);
    EXPECT_TRUE(order.events().empty());

    lock.unlock();
    writer.join();
    reader.join();
    EXPECT_EQ(order.events(), (std::vector<std::string> { "write", "read" }));
}

TEST(RWLockTest, ReadersWaitingBehindAWriterEnterBeforeTheNextWriter)
{
    RWLock lock;
    EventOrder order;
    auto note = [&](const char* event) { order.note(event); };

    ASSERT_TRUE(lock.writeLock());
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            lock.lock();
            note("read");
            lock.unlock();
        });
    }
    waitUntil([&] { return lock.blockedReaders() == 2; });
    std::thread writer([&] {
        lock.writeLock();
        note("write");
        lock.writeUnlock();
    });
    waitUntil([&] { return lock.waitingWriters() == 2; });

    lock.writeUnlock();
    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(order.events(), (std::vector<std::string> { "read", "read", "write" }));
}

// Readers that keep arriving, each while others still read, would keep a writer out for as long
// as they come if they could enter: once it waits, each of them waits behind it. And a writer
// that writes again at once cannot keep them out in its turn: they all read in between.
TEST(RWLockTest, StreamOfReadersCannotKeepAWaitingWriterOut)
{
    RWLock lock;
    EventOrder order;
    auto note = [&](const char* event) { order.note(event); };
    constexpr int streamLength = 4;

    lock.lock();
    std::thread writer([&] {
        for (const char* write : { "write", "write again" }) {
            lock.writeLock();
            note(write);
            lock.writeUnlock();
        }
    });
    waitForWriter(lock);
    std::vector<std::thread> stream;
    std::atomic<int> entered { 0 };
    for (int i = 0; i < streamLength; ++i) {
        stream.emplace_back([&] {
            lock.lock();
            ++entered;
            note("read");
            lock.unlock();
        });
        waitUntil([&] { return lock.blockedReaders() + entered == i + 1; });
    }
    bool triedReadEntered = std::async(std::launch::async, [&] {
        if (!lock.tryLock())
            return false;
        lock.unlock();
        return true;
    }).get();
    EXPECT_FALSE(triedReadEntered);
    EXPECT_TRUE(order.events().empty());

    lock.unlock();
    writer.join();
    for (auto& reader : stream)
        reader.join();
    std::vector<std::string> expected { "write" };
    expected.insert(expected.end(), streamLength, "read");
    expected.push_back("write again");
    EXPECT_EQ(order.events(), expected);
}

// Puts a writer that writes again at once between the steps of a writer waiting for the gate:
// the waiting one sees the gate free, the other takes it before its try, then writes and leaves
// before it sleeps. The stages move on one at a time, each thread waiting for the other's.
class GateTakenFromUnderAWaitingWriter {
public:
    enum Stage { arriving, slept, takeAsked, taken, leaveAsked, left };

    static void setLoser() { s_loser = std::this_thread::get_id(); }
    static void waitFor(Stage stage) { waitUntil([stage] { return s_stage.load() == stage; }); }
    static void moveTo(Stage stage) { s_stage = stage; }

    // The hook, on every thread that takes the gate; only the loser's steps move the stages.
    static void step(RWLockGateStep step)
    {
        if (std::this_thread::get_id() != s_loser.load())
            return;
        if (step == RWLockGateStep::beforeSleep && s_stage == arriving)
            moveTo(slept);
        else if (step == RWLockGateStep::beforeTry && s_stage == slept) {
            moveTo(takeAsked);
            waitFor(taken);
        } else if (step == RWLockGateStep::beforeSleep && s_stage == taken) {
            moveTo(leaveAsked);
            waitFor(left);
        }
    }

private:
    static inline std::atomic<std::thread::id> s_loser {};
    static inline std::atomic<Stage> s_stage { arriving };
};

// The word the loser saw before its try is the word again once the other has left, and the
// other's wake found no one asleep: the loser must not sleep on that word, or it sleeps with the
// gate free, readers queue behind it, and no one is left to wake any of them.
TEST(RWLockTest, WriterThatLosesTheGateToAWriterComingAndGoingStillGetsIt)
{
    using Race = GateTakenFromUnderAWaitingWriter;
    constexpr auto hangWindow = std::chrono::seconds(5);
    RWLock lock;
    ASSERT_TRUE(lock.writeLock());
    setRWLockGateStepHookForTesting(&Race::step);
    std::promise<void> loserWrote;
    std::thread loser([&] {
        Race::setLoser();
        lock.writeLock();
        loserWrote.set_value();
        lock.writeUnlock();
    });
    Race::waitFor(Race::slept);
    lock.writeUnlock();
    Race::waitFor(Race::takeAsked);
    ASSERT_TRUE(lock.writeLock());
    Race::moveTo(Race::taken);
    Race::waitFor(Race::leaveAsked);
    lock.writeUnlock();
    Race::moveTo(Race::left);

    bool wrote = loserWrote.get_future().wait_for(hangWindow) == std::future_status::ready;
    EXPECT_TRUE(wrote) << "the writer that lost the gate sleeps with it free";
    if (!wrote) {
        // Leaving wakes a writer waiting for the gate, so that the test can end.
        lock.writeLock();
        lock.writeUnlock();
    }
    loser.join();
    setRWLockGateStepHookForTesting(nullptr);
    EXPECT_TRUE(otherThreadCanWrite(lock));
}

TEST(RWLockTest, WriterWritesAgainAndFreesAfterAsManyUnlocks)
{
    RWLock lock;
    ASSERT_TRUE(lock.writeLock());
    ASSERT_TRUE(lock.writeLock());
    lock.writeUnlock();

    Contender reader([&] {
        lock.lock();
        lock.unlock();
    });
    std::this_thread::sleep_for(blockedWindow);
    EXPECT_FALSE(reader.entered());

    lock.writeUnlock();
    reader.join();
    EXPECT_TRUE(reader.entered());
}

TEST(RWLockTest, WriterMayRead)
{
    RWLock lock;
    ASSERT_TRUE(lock.writeLock());
    lock.lock();
    lock.lock();
    lock.unlock();
    lock.unlock();
    lock.writeUnlock();
    EXPECT_FALSE(lock.hasWriters());
    EXPECT_TRUE(otherThreadCanWrite(lock));
}

TEST(RWLockTest, OnlyReaderMayWrite)
{
    RWLock lock;
    lock.lock();
    ASSERT_TRUE(lock.writeLock(true));
    lock.writeUnlock();
    EXPECT_FALSE(otherThreadCanWrite(lock)) << "still read";
    lock.unlock();
    EXPECT_TRUE(otherThreadCanWrite(lock));
}

// The try answers at once: waiting for the writer's gate would block the pollers that must
// not (a writer held while the try runs is only let go once the try has answered).
TEST(RWLockTest, TryWriteGivesUpOnAnotherWriterAtOnce)
{
    RWLock lock;
    std::promise<void> writing;
    std::promise<void> answered;
    std::thread writer([&] {
        lock.writeLock();
        writing.set_value();
        answered.get_future().wait();
        lock.writeUnlock();
    });
    writing.get_future().wait();

    EXPECT_FALSE(lock.writeLock(true));
    EXPECT_FALSE(lock.writeLock(true)) << "a second try, the first having left nothing behind";
    answered.set_value();
    writer.join();
    EXPECT_TRUE(lock.writeLock(true));
    lock.writeUnlock();
    EXPECT_EQ(lock.waitingWriters(), 0);
    EXPECT_EQ(lock.blockedReaders(), 0);
}

TEST(RWLockTest, TryWriteGivesUpOnAnotherReader)
{
    RWLock lock;
    std::promise<void> reading;
    std::promise<void> done;
    std::thread reader([&] {
        lock.lock();
        reading.set_value();
        done.get_future().wait();
        lock.unlock();
    });
    reading.get_future().wait();

    EXPECT_FALSE(lock.writeLock(true));
    EXPECT_FALSE(lock.hasWriters()) << "the caller no longer waits to write";
    lock.lock();
    lock.unlock();

    done.set_value();
    reader.join();
    EXPECT_TRUE(otherThreadCanWrite(lock));
}

TEST(RWLockTest, TryReadTakesTheLockOnlyWhereItNeedsNoWait)
{
    RWLock lock;
    auto otherThreadTriesToRead = [&] {
        return std::async(std::launch::async, [&] {
            if (!lock.tryLock())
                return false;
            lock.unlock();
            return true;
        }).get();
    };
    EXPECT_TRUE(otherThreadTriesToRead()) << "free";
    lock.lock();
    EXPECT_TRUE(otherThreadTriesToRead()) << "another reader, no writer";
    // A writer waits for this reader: a first read would wait behind it.
    Contender writer([&] {
        lock.writeLock();
        lock.writeUnlock();
    });
    waitForWriter(lock);
    EXPECT_FALSE(otherThreadTriesToRead()) << "a writer waits";
    ASSERT_TRUE(lock.tryLock()) << "the reader itself reads again";
    lock.unlock();
    lock.unlock();
    writer.join();

    ASSERT_TRUE(lock.writeLock());
    EXPECT_FALSE(otherThreadTriesToRead()) << "a writer writes";
    ASSERT_TRUE(lock.tryLock()) << "the writer itself reads";
    lock.unlock();
    lock.writeUnlock();
    EXPECT_TRUE(otherThreadCanWrite(lock)) << "every hold given back";
}

TEST(RWLockTest, ThreadHoldsManyLocksAtOnce)
{
    constexpr int lockCount = 40;
    std::vector<RWLock> locks(lockCount);
    for (auto& lock : locks)
        lock.lock();
    ASSERT_TRUE(locks[lockCount - 1].writeLock());
    for (auto& lock : locks)
        lock.lock();

    // Given back in no particular order.
    for (int i = 0; i < lockCount; i += 2) {
        locks[i].unlock();
        locks[i].unlock();
    }
    locks[lockCount - 1].writeUnlock();
    for (int i = 1; i < lockCount; i += 2) {
        EXPECT_FALSE(otherThreadCanWrite(locks[i]));
        locks[i].unlock();
        locks[i].unlock();
    }
    for (auto& lock : locks)
        EXPECT_TRUE(otherThreadCanWrite(lock));
}

// A thread's holds are given back in any order, not only the reverse of their taking: each lock
// stays held exactly until its own last unlock.
TEST(RWLockTest, LocksGivenBackInAnyOrder)
{
    struct Case {
        const char* name;
        std::vector<int> unlockOrder;
    };
    // Read in this order: the middle lock twice in a row, the first again above the others.
    // The first two are given back by their second unlock only.
    const std::vector<int> lockOrder { 0, 1, 1, 2, 0 };
    const Case cases[] = {
        { "last taken first", { 0, 2, 1, 1, 0 } },
        { "first taken first", { 0, 0, 1, 1, 2 } },
        { "middle between the others", { 1, 0, 2, 1, 0 } },
        { "middle around the last", { 1, 2, 0, 1, 0 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RWLock locks[3];
        std::vector<int> reads(3, 0);
        for (int index : lockOrder) {
            locks[index].lock();
            ++reads[index];
        }
        for (int index : test.unlockOrder) {
            locks[index].unlock();
            --reads[index];
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(otherThreadCanWrite(locks[other]), reads[other] == 0) << "lock " << other;
        }
    }
}

// A lock read again beneath a later one is the same hold: it never waits for a writer, and the
// thread, its only reader, may write it.
TEST(RWLockTest, LockReadAgainBeneathAnotherIsOneHold)
{
    RWLock lock;
    RWLock later;
    lock.lock();
    later.lock();
    lock.lock();
    ASSERT_TRUE(lock.writeLock(true)) << "the only reader";
    lock.writeUnlock();

    Contender writer([&] {
        lock.writeLock();
        lock.writeUnlock();
    });
    waitForWriter(lock);
    lock.lock();
    for (int i = 0; i < 3; ++i)
        lock.unlock();
    writer.join();
    later.unlock();
    EXPECT_TRUE(otherThreadCanWrite(lock));
    EXPECT_TRUE(otherThreadCanWrite(later));
}

TEST(RWLockTest, ReadersAskingToWriteTakeTurns)
{
    RWLock lock;
    constexpr int readerCount = 3;
    std::atomic<int> reading { 0 };
    std::atomic<int> writing { 0 };
    std::atomic<int> writes { 0 };

    std::vector<std::thread> readers;
    for (int i = 0; i < readerCount; ++i) {
        readers.emplace_back([&] {
            lock.lock();
            ++reading;
            while (reading < readerCount)
                std::this_thread::yield();
            EXPECT_TRUE(lock.writeLock());
            EXPECT_EQ(writing.fetch_add(1), 0);
            ++writes;
            --writing;
            lock.writeUnlock();
            lock.unlock();
        });
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(writes, readerCount);
}

TEST(RWLockTest, WriterGetsThroughReadersThatNeverStop)
{
    RWLock lock;
    auto read = [&](int, auto check) {
        lock.lock();
        lock.lock();
        check();
        lock.unlock();
        lock.unlock();
    };
    auto write = [&](auto change) {
        lock.writeLock();
        change();
        lock.writeUnlock();
    };
    checkWritesAmongBusyReaders(read, write);
}

// Readers that take two locks and give them back in either order, beside a writer of both.
TEST(RWLockTest, ReadersOfTwoLocksBesideTheirWriter)
{
    RWLock outer;
    RWLock inner;
    auto read = [&](int reader, auto check) {
        outer.lock();
        EXPECT_TRUE(outer.tryLock()) << "reads again";
        inner.lock();
        outer.unlock();
        check();
        if (reader % 2 == 0) {
            inner.unlock();
            outer.unlock();
        } else {
            outer.unlock();
            inner.unlock();
        }
    };
    auto write = [&](auto change) {
        outer.writeLock();
        inner.writeLock();
        change();
        inner.writeUnlock();
        outer.writeUnlock();
    };
    checkWritesAmongBusyReaders(read, write);
    EXPECT_TRUE(otherThreadCanWrite(outer));
    EXPECT_TRUE(otherThreadCanWrite(inner));
}

// Each leaving writer wakes one writer for the gate: with several writers and readers at once,
// every write still gets through, one at a time and never beside a reader.
TEST(RWLockTest, ManyWritersTakeTheGateInTurnsBesideReaders)
{
    RWLock lock;
    constexpr int writerCount = 4;
    constexpr int writesEach = 300;
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlap { false };
    std::atomic<int> writes { 0 };
    std::atomic<bool> writersDone { false };

    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!writersDone) {
                lock.lock();
                if (inside.load() < 0)
                    overlap = true;
                lock.unlock();
            }
        });
    std::vector<std::thread> writers;
    for (int i = 0; i < writerCount; ++i)
        writers.emplace_back([&] {
            for (int n = 0; n < writesEach; ++n) {
                lock.writeLock();
                if (inside.exchange(-1) != 0)
                    overlap = true;
                ++writes;
                inside = 0;
                lock.writeUnlock();
            }
        });
    for (auto& writer : writers)
        writer.join();
    writersDone = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(writes, writerCount * writesEach);
}

// The writer at the gate is woken only by the reader whose leaving lets it go on: not before
// the last of them has left.
TEST(RWLockTest, WriterAtTheGateGoesOnWhenTheLastReaderLeaves)
{
    RWLock lock;
    constexpr int readerCount = 3;
    std::atomic<int> reading { 0 };
    std::atomic<int> leave { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < readerCount; ++i)
        readers.emplace_back([&, i] {
            lock.lock();
            ++reading;
            while (leave.load() <= i)
                std::this_thread::yield();
            lock.unlock();
        });
    while (reading < readerCount)
        std::this_thread::yield();
    Contender writer([&] {
        lock.writeLock();
        lock.writeUnlock();
    });
    waitForWriter(lock);
    for (int i = 0; i < readerCount; ++i) {
        std::this_thread::sleep_for(blockedWindow);
        EXPECT_FALSE(writer.entered()) << readerCount - i << " readers still read";
        ++leave;
    }
    writer.join();
    EXPECT_TRUE(writer.entered());
    for (auto& reader : readers)
        reader.join();
}

// The reader let in as a writer leaves may end the lock's life at once, as the owner of an
// object guarded by its own lock does: the writer touches the lock no more after letting it in
// (AddressSanitizer sees any use after the free).
TEST(RWLockTest, ReaderLetInByALeavingWriterMayDestroyTheLock)
{
    for (int round = 0; round < 200; ++round) {
        auto* lock = new RWLock;
        std::atomic<bool> written { false };
        lock->writeLock();
        std::thread reader([&] {
            lock->lock();
            EXPECT_TRUE(written.load());
            lock->unlock();
            delete lock;
        });
        while (lock->blockedReaders() == 0)
            std::this_thread::yield();
        written = true;
        lock->writeUnlock();
        reader.join();
    }
}

} // namespace
