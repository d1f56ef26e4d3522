/*
 * Keeps the installed starter in one atomic pointer shared by the program; installing another
 * replaces the pointer and does not delete the earlier starter.
 */
#include "browser/MBBatchJobStarter.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<MBBatchJobStarter*> installedStarter { nullptr };

} // namespace

void MBBatchJobStarter::showFileReport(
    View*, const String&, const String&, const std::vector<String>&, const std::vector<String>&)
{
}

MBBatchJobStarter* MBBatchJobStarter::installed() { return installedStarter.load(); }

void MBBatchJobStarter::install(MBBatchJobStarter* starter) { installedStarter.store(starter); }

} // namespace orvel
