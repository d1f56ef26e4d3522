/*
 * Keeps one armed failure per step and one armed change behind a mutex, with an atomic count of
 * the armed slots beside them. Arming an idle slot raises the count and using it up lowers it, so
 * while nothing is armed a query costs a single atomic load. Arming a slot again replaces what it
 * held.
 */
#include "core/FileFaults.h"

#include <atomic>
#include <mutex>

namespace orvel {

namespace {

// `link` has to stay the last enumerator, because it sizes the array that is indexed by step.
constexpr int stepCount = int(FileStep::link) + 1;

struct ArmedFault {
    int callsLeft { 0 };
    int errorNumber { 0 };
    std::string pathPart;
};

struct ArmedChange {
    int timesLeft { 0 };
    std::function<void(const std::string&)> change;
    std::string pathPart;
};

std::mutex faultsMutex;
ArmedFault faults[stepCount];
ArmedChange armedChange;
// Read without the mutex on every write of the program: nothing is armed outside tests.
std::atomic<int> armedCount { 0 };

} // namespace

void FileFaults::failNext(FileStep step, int nth, int errorNumber, std::string pathPart)
{
    std::lock_guard guard(faultsMutex);
    ArmedFault& fault = faults[int(step)];
    // Only an idle slot adds to the count; counting a re-armed one twice would keep the count
    // above zero after it fired.
    if (fault.callsLeft == 0)
        armedCount.fetch_add(1);
    fault.callsLeft = nth < 1 ? 1 : nth;
    fault.errorNumber = errorNumber;
    fault.pathPart = std::move(pathPart);
}

void FileFaults::clear()
{
    std::lock_guard guard(faultsMutex);
    for (ArmedFault& fault : faults)
        fault = ArmedFault();
    armedChange = ArmedChange();
    armedCount.store(0);
}

void FileFaults::changeBeforeReplace(std::function<void(const std::string&)> change, int times, std::string pathPart)
{
    std::lock_guard guard(faultsMutex);
    if (armedChange.timesLeft == 0)
        armedCount.fetch_add(1);
    armedChange = { times < 1 ? 1 : times, std::move(change), std::move(pathPart) };
}

void FileFaults::runChangeBeforeReplace(const std::string& path)
{
    if (armedCount.load(std::memory_order_relaxed) == 0)
        return;
    std::function<void(const std::string&)> change;
    {
        std::lock_guard guard(faultsMutex);
        // An empty pathPart is found in every path, so it matches any file.
        if (armedChange.timesLeft == 0 || path.find(armedChange.pathPart) == std::string::npos)
            return;
        // Copied, because the last run clears the stored function before the call below.
        change = armedChange.change;
        if (--armedChange.timesLeft == 0) {
            armedChange.change = nullptr;
            armedCount.fetch_sub(1);
        }
    }
    // Outside the lock: the change may write files of its own.
    change(path);
}

bool FileFaults::shouldFail(FileStep step, const std::string& path, int& errorNumber)
{
    if (armedCount.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard guard(faultsMutex);
    ArmedFault& fault = faults[int(step)];
    // The order matters: calls for other paths return before the decrement and do not use up a
    // turn. Armed with nth 3, matching calls bring callsLeft to 2, 1 and 0, and the third fails.
    if (fault.callsLeft == 0 || path.find(fault.pathPart) == std::string::npos || --fault.callsLeft > 0)
        return false;
    armedCount.fetch_sub(1);
    errorNumber = fault.errorNumber;
    return true;
}

} // namespace orvel
