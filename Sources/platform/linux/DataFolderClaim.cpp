/*
 * Claims the data folder by locking a file in it, retrying until a deadline.
 */
#include "platform/linux/DataFolderClaim.h"

#include "core/Timer.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/FileLock.h"

#include <chrono>
#include <thread>

namespace orvel {

bool claimDataFolder(double waitSeconds)
{
    // Never given back: the process's end gives it back.
    static FileLock* claim = new FileLock;
    if (claim->isLocked())
        return true;
    String folder = appPersistentDataPath();
    // Without a folder there is nothing to claim, so the run goes ahead.
    if (folder.isEmpty())
        return true;
    String path = folder;
    path.appendPathComponent(String(applicationName(), ".running.lock"));
    double deadline = Timer::timeStamp() + waitSeconds;
    // The lock is tried before the clock is read: a wait of 0 still makes one attempt, and 0.25 s
    // makes about four.
    while (!claim->tryLock(path)) {
        if (Timer::timeStamp() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace orvel
