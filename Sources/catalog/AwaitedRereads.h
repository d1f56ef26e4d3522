#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace orvel {

// The files a catalogue being opened reads again, changed since its copy of them was written,
// and the wait for those reads: their records hold the files' values, which the catalogue's
// copy may no longer hold.
class AwaitedRereads {
public:
    // Before the reads are asked for.
    void expect(const std::vector<int>& urlIDs);
    // Any thread: the read of the id is over, its preview and record stored.
    void arrived(int urlID);
    // The read of the id could not be asked for: it is not awaited.
    void notComing(int urlID);
    // Until every read expected is over or `seconds` have passed; the ids whose reads came,
    // in the order they came. Those still awaited are no longer.
    std::vector<int> waitFor(double seconds);

private:
    std::mutex m_lock;
    std::condition_variable m_came;
    // Read without the lock: most arrivals come while nothing is awaited.
    std::atomic<bool> m_awaiting { false };
    std::set<int> m_awaited;
    std::vector<int> m_arrived;
};

} // namespace orvel
