#include "browser/MBBatchJobStarter.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<MBBatchJobStarter*> installedStarter { nullptr };

} // namespace

MBBatchJobStarter* MBBatchJobStarter::installed() { return installedStarter.load(); }

void MBBatchJobStarter::install(MBBatchJobStarter* starter) { installedStarter.store(starter); }

} // namespace orvel
