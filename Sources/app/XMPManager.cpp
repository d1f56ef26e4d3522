/*
 * Starts and ends exempi for the process, with one atomic flag recording whether it runs.
 */
#include "app/XMPManager.h"

#include <atomic>
#include <cstdio>
#include <exempi/xmp.h>

namespace orvel {

namespace {

std::atomic<bool> initialized { false };

} // namespace

void XMPManager::init()
{
    if (initialized)
        return;
    // One call starts both parts in exempi.
    if (xmp_init())
        initialized = true;
    else
        fprintf(stderr, "XMP toolkit: cannot start (error %d); metadata in files is not read\n", xmp_get_error());
}

void XMPManager::cleanup()
{
    // The exchange clears the flag in one step, so a repeated cleanup, or one after a failed
    // start, skips xmp_terminate.
    if (initialized.exchange(false))
        xmp_terminate();
}

bool XMPManager::isInitialized() { return initialized; }

} // namespace orvel
