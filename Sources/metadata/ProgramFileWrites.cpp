/*
 * Numbers the program's writes with one counter under a mutex and keeps, for each path, the number
 * of its latest write.
 */
#include "metadata/ProgramFileWrites.h"

#include <map>
#include <mutex>

namespace orvel {

namespace {

std::mutex countLock;
uint64_t writeCount = 0;
// The count each written path reached at its last write.
std::map<String, uint64_t, StringLess> lastWrites;

// One value per thread, so reads running at the same time don't disturb each other's start, and no
// lock is needed for it.
thread_local uint64_t readStart = ProgramFileWrites::unknownStart;

} // namespace

void ProgramFileWrites::fileWritten(const String& path)
{
    std::lock_guard guard(countLock);
    lastWrites[path] = ++writeCount;
}

uint64_t ProgramFileWrites::now()
{
    std::lock_guard guard(countLock);
    return writeCount;
}

bool ProgramFileWrites::writtenSince(const String& path, uint64_t start)
{
    if (start == unknownStart)
        return false;
    std::lock_guard guard(countLock);
    auto found = lastWrites.find(path);
    // Strictly greater: with a start of 5, write 5 was already counted when the read began, while
    // write 6 came later.
    return found != lastWrites.end() && found->second > start;
}

void ProgramFileWrites::readBegins() { readStart = now(); }
void ProgramFileWrites::readEnds() { readStart = unknownStart; }
uint64_t ProgramFileWrites::currentReadStart() { return readStart; }

} // namespace orvel
