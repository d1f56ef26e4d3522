#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orvel {

// The working memory that decoders of large pictures hold only while they run (a progressive
// JPEG's coefficients, a PNG's full-size pixels before it shrinks), shared by every thread: with
// a worker per core decoding at once, these alone would otherwise take several times what the
// program keeps. A decoder reserves its bytes before it allocates them and waits while they do
// not fit beside the others'; one larger than the whole budget still goes ahead alone.
class DecodeMemoryBudget {
public:
    // Seven 15 MP progressive 4:2:0 decodes at once. With a worker per core on 15 cores, eight
    // (128 MB) took an import of such photographs to 390-415 MB at its peak for a tenth less
    // time; seven keep it near 370 MB.
    static constexpr int64_t sharedBytes = int64_t(112) << 20;
    // The most working memory one decode may have: a few bytes of file can declare a picture
    // of gigabytes, which fails rather than be asked of the system.
    static constexpr int64_t largestDecodeBytes = int64_t(1) << 30;

    explicit DecodeMemoryBudget(int64_t bytes);

    // The budget of the process's decoders. Its first use also applies the heap settings, so
    // that large freed blocks go back to the system at once rather than stay in each thread's
    // arena (which held every worker's last decode long after the import).
    static DecodeMemoryBudget& shared();

    void reserve(int64_t bytes);
    // Reserves only what fits at once beside the others, with no one waiting: work that may
    // also be done without the bytes never holds a decoder up.
    bool tryReserve(int64_t bytes);
    void release(int64_t bytes);
    int64_t reserved();

    // Reserved for its lifetime.
    class Reservation {
    public:
        Reservation(DecodeMemoryBudget& budget, int64_t bytes)
            : m_budget(budget)
            , m_bytes(bytes)
        {
            m_budget.reserve(m_bytes);
        }
        ~Reservation() { m_budget.release(m_bytes); }
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        // Null when the bytes do not fit at once (tryReserve).
        static std::unique_ptr<Reservation> ifFreeNow(DecodeMemoryBudget& budget, int64_t bytes)
        {
            if (!budget.tryReserve(bytes))
                return nullptr;
            return std::unique_ptr<Reservation>(new Reservation(budget, bytes, Taken {}));
        }

    private:
        struct Taken { };
        Reservation(DecodeMemoryBudget& budget, int64_t bytes, Taken)
            : m_budget(budget)
            , m_bytes(bytes)
        {
        }

        DecodeMemoryBudget& m_budget;
        int64_t m_bytes;
    };

private:
    const int64_t m_bytes;
    int64_t m_reserved { 0 };
    uint64_t m_nextTicket { 0 };
    uint64_t m_serving { 0 };
    std::mutex m_mutex;
    std::condition_variable m_released;
};

} // namespace orvel
