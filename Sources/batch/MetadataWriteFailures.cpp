#include "batch/MetadataWriteFailures.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

struct Noted {
    std::mutex lock;
    std::vector<MetadataWriteFailures::Failure> failures;
};

// Written by the writers' threads, read by the main thread at quit; never destroyed, as a job
// may still end while the program exits.
Noted& noted()
{
    static Noted* failures = new Noted;
    return *failures;
}

} // namespace

void MetadataWriteFailures::note(const String& path, const String& reason)
{
    std::lock_guard hold(noted().lock);
    auto& failures = noted().failures;
    auto found = std::find_if(failures.begin(), failures.end(), [&](const Failure& f) { return f.path == path; });
    if (found != failures.end())
        found->reason = reason;
    else
        failures.push_back({ path, reason });
}

void MetadataWriteFailures::written(const String& path)
{
    std::lock_guard hold(noted().lock);
    std::erase_if(noted().failures, [&](const Failure& f) { return f.path == path; });
}

std::vector<MetadataWriteFailures::Failure> MetadataWriteFailures::list()
{
    std::lock_guard hold(noted().lock);
    return noted().failures;
}

void MetadataWriteFailures::clear()
{
    std::lock_guard hold(noted().lock);
    noted().failures.clear();
}

} // namespace orvel
