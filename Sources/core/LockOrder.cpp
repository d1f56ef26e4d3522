#include "core/LockOrder.h"

#if ORVEL_LOCK_ORDER_CHECK

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvel::LockOrder {

namespace {

// What one thread holds, and the orders it has seen recorded already. Trivially destructible,
// so that locks taken while a thread ends find it whole.
struct ThreadState {
    struct Held {
        uint64_t lock;
        int depth;
        // Of `depth`, the takes that hold it alone: a write or a mutex.
        int exclusiveDepth;
    };
    static constexpr int heldRoom = 96;
    static constexpr int cacheRoom = 1024;
    Held held[heldRoom];
    int count;
    // More locks held than there is room for: the deeper ones are not checked.
    int beyondRoom;
    // Orders recorded already with the gates held then, by a digest of those gates.
    uint64_t knownFrom[cacheRoom];
    uint64_t knownTo[cacheRoom];
    uint64_t knownGates[cacheRoom];
};

thread_local constinit ThreadState thread {};

using Gates = std::vector<uint64_t>;

struct Order {
    std::vector<void*> stack;
    long threadId;
    // Sorted; the locks held exclusively at every take of this order so far.
    Gates gates;
};

// The orders of all threads, kept with a plain mutex: the check must not take the locks it checks.
struct Orders {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, Order>> after;
    std::unordered_map<uint64_t, std::unordered_set<uint64_t>> before;
    std::set<std::pair<uint64_t, uint64_t>> told;
};

Orders& orders()
{
    static Orders* all = new Orders;
    return *all;
}

std::atomic<uint64_t> lastId { 0 };

size_t cacheSlot(uint64_t from, uint64_t to, uint64_t gates)
{
    return size_t(((from * 0x9E3779B97F4A7C15ull) ^ to ^ (gates * 0xC2B2AE3D27D4EB4Full)) % ThreadState::cacheRoom);
}

Gates gatesHeld()
{
    Gates gates;
    for (int i = 0; i < thread.count; ++i)
        if (thread.held[i].exclusiveDepth > 0)
            gates.push_back(thread.held[i].lock);
    std::sort(gates.begin(), gates.end());
    return gates;
}

uint64_t digest(const Gates& gates)
{
    uint64_t value = 0x9E3779B97F4A7C15ull;
    for (uint64_t gate : gates)
        value = (value ^ gate) * 0x100000001B3ull;
    return value;
}

bool shareAGate(const Gates& one, const Gates& other)
{
    for (size_t i = 0, j = 0; i < one.size() && j < other.size();) {
        if (one[i] == other[j])
            return true;
        one[i] < other[j] ? ++i : ++j;
    }
    return false;
}

// Whether `gates` holds every gate of `order`: a take with them changes nothing of it.
bool coversGates(const Gates& gates, const Gates& order)
{
    return std::includes(gates.begin(), gates.end(), order.begin(), order.end());
}

std::vector<void*> currentStack()
{
    void* frames[40];
    int count = ::backtrace(frames, 40);
    // Without this function and the check's entry.
    int skipped = count > 2 ? 2 : 0;
    return std::vector<void*>(frames + skipped, frames + count);
}

void appendStack(std::string& text, const std::vector<void*>& stack)
{
    char** symbols = ::backtrace_symbols(stack.data(), int(stack.size()));
    for (size_t i = 0; i < stack.size(); ++i) {
        std::string line = symbols ? symbols[i] : "?";
        size_t open = line.find('('), plus = line.find('+', open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && name)
                line = line.substr(0, open + 1) + name + line.substr(plus);
            std::free(name);
        }
        text += "    #" + std::to_string(i) + " " + line + "\n";
    }
    std::free(symbols);
}

template<typename Map>
bool hasAny(const Map& map, uint64_t lock)
{
    auto found = map.find(lock);
    return found != map.end() && !found->second.empty();
}

// The orders from `from` that lead to `to`, first to last, through orders that share no gate
// with `gates` (those cannot be taken while a take with them waits); empty when none does.
std::vector<uint64_t> pathBetween(const Orders& all, uint64_t from, uint64_t to, const Gates& gates)
{
    std::unordered_map<uint64_t, uint64_t> reachedFrom { { from, from } };
    std::vector<uint64_t> waiting { from };
    while (!waiting.empty()) {
        uint64_t lock = waiting.back();
        waiting.pop_back();
        auto next = all.after.find(lock);
        if (next == all.after.end())
            continue;
        for (const auto& [later, order] : next->second) {
            if (shareAGate(order.gates, gates))
                continue;
            if (!reachedFrom.emplace(later, lock).second)
                continue;
            if (later == to) {
                std::vector<uint64_t> path { to };
                for (uint64_t at = to; at != from; at = reachedFrom[at])
                    path.insert(path.begin(), reachedFrom[at]);
                return path;
            }
            waiting.push_back(later);
        }
    }
    return {};
}

// Each cycle is told once and the run goes on, so that one run of a whole suite finds every
// cycle, while the program still has cycles to mend; ORVEL_LOCK_ORDER=abort ends the process at
// the first. ORVEL_LOCK_ORDER_LOG names a file that gathers the reports of all processes.
bool onlyReports()
{
    static const bool report = [] {
        const char* mode = std::getenv("ORVEL_LOCK_ORDER");
        return !mode || std::strcmp(mode, "abort") != 0;
    }();
    return report;
}

// Into the log when one is named, which gathers the reports of every process of a run, else on
// the standard error.
void tell(const std::string& text)
{
    const char* log = std::getenv("ORVEL_LOCK_ORDER_LOG");
    int file = log && *log ? ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (file < 0) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        return;
    }
    // One write, so that the reports of processes running side by side do not interleave.
    ssize_t written = ::write(file, text.data(), text.size());
    (void)written;
    ::close(file);
}

void reportCycle(const Orders& all, uint64_t held, uint64_t taken, const std::vector<uint64_t>& path)
{
    char line[400];
    std::snprintf(line, sizeof line,
        "\n*** Lock order: thread %ld takes lock #%llu while it holds lock #%llu, the opposite of an order "
        "taken before: two threads taking them so at once wait for each other for good.\n",
        long(::syscall(SYS_gettid)), (unsigned long long)taken, (unsigned long long)held);
    std::string text = line;
    std::snprintf(line, sizeof line, "  Here (#%llu held, #%llu taken):\n", (unsigned long long)held, (unsigned long long)taken);
    text += line;
    appendStack(text, currentStack());
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const Order& order = all.after.at(path[i]).at(path[i + 1]);
        std::snprintf(line, sizeof line, "  Before, in thread %ld (#%llu held, #%llu taken):\n", order.threadId,
            (unsigned long long)path[i], (unsigned long long)path[i + 1]);
        text += line;
        appendStack(text, order.stack);
    }
    tell(text);
    if (!onlyReports())
        std::abort();
}

void record(uint64_t held, uint64_t taken, const Gates& gates, uint64_t gatesDigest)
{
    size_t slot = cacheSlot(held, taken, gatesDigest);
    if (thread.knownFrom[slot] == held && thread.knownTo[slot] == taken && thread.knownGates[slot] == gatesDigest)
        return;
    Orders& all = orders();
    {
        std::lock_guard guard(all.mutex);
        auto& later = all.after[held];
        auto known = later.find(taken);
        if (known == later.end() || !coversGates(gates, known->second.gates)) {
            // No cycle can pass through a lock that none was taken before, or after.
            bool mayCloseCycle = hasAny(all.before, held) && hasAny(all.after, taken);
            std::vector<uint64_t> path = mayCloseCycle ? pathBetween(all, taken, held, gates) : std::vector<uint64_t> {};
            if (!path.empty()) {
                // Told once; the take is not kept, so that no order without a gate closes a cycle.
                if (all.told.insert({ held, taken }).second)
                    reportCycle(all, held, taken, path);
            } else if (known == later.end()) {
                later.emplace(taken, Order { currentStack(), long(::syscall(SYS_gettid)), gates });
                all.before[taken].insert(held);
            } else {
                Gates& kept = known->second.gates;
                Gates common;
                std::set_intersection(kept.begin(), kept.end(), gates.begin(), gates.end(), std::back_inserter(common));
                kept = std::move(common);
            }
        }
    }
    thread.knownFrom[slot] = held;
    thread.knownTo[slot] = taken;
    thread.knownGates[slot] = gatesDigest;
}

ThreadState::Held* findHeld(uint64_t lock)
{
    for (int i = thread.count - 1; i >= 0; --i)
        if (thread.held[i].lock == lock)
            return &thread.held[i];
    return nullptr;
}

} // namespace

uint64_t newLock() { return lastId.fetch_add(1, std::memory_order_relaxed) + 1; }

void taking(uint64_t lock, bool waits, bool exclusive)
{
    if (ThreadState::Held* held = findHeld(lock)) {
        ++held->depth;
        held->exclusiveDepth += exclusive ? 1 : 0;
        return;
    }
    if (waits && thread.count > 0) {
        Gates gates = gatesHeld();
        uint64_t gatesDigest = digest(gates);
        for (int i = 0; i < thread.count; ++i)
            record(thread.held[i].lock, lock, gates, gatesDigest);
    }
    if (thread.count == ThreadState::heldRoom) {
        ++thread.beyondRoom;
        return;
    }
    thread.held[thread.count++] = { lock, 1, exclusive ? 1 : 0 };
}

void released(uint64_t lock, bool exclusive)
{
    ThreadState::Held* held = findHeld(lock);
    if (!held) {
        if (thread.beyondRoom > 0)
            --thread.beyondRoom;
        return;
    }
    if (exclusive && held->exclusiveDepth > 0)
        --held->exclusiveDepth;
    if (--held->depth > 0)
        return;
    int at = int(held - thread.held);
    std::memmove(&thread.held[at], &thread.held[at + 1], sizeof(ThreadState::Held) * size_t(thread.count - at - 1));
    --thread.count;
}

void destroyed(uint64_t lock)
{
    Orders& all = orders();
    std::lock_guard guard(all.mutex);
    if (auto later = all.after.find(lock); later != all.after.end()) {
        for (const auto& [taken, order] : later->second)
            all.before[taken].erase(lock);
        all.after.erase(later);
    }
    if (auto earlier = all.before.find(lock); earlier != all.before.end()) {
        for (uint64_t held : earlier->second)
            all.after[held].erase(lock);
        all.before.erase(earlier);
    }
}

} // namespace orvel::LockOrder

#endif
