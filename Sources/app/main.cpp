#include "platform/linux/ApplicationService.h"
#include "platform/linux/HeapSettings.h"
#include "platform/linux/SoftwareRendererThreads.h"
#ifdef ORVEL_CONTROL_CHANNEL
#include "app/control/AppControl.h"
#endif

#include <unistd.h>

int main(int argc, char** argv)
{
    // Before any thread takes a heap of its own.
    orvel::applyHeapSettings();
    orvel::limitSoftwareRendererThreads();
    orvel::orvelGlobal_argc = argc;
    orvel::orvelGlobal_argv = argv;
#ifdef ORVEL_CONTROL_CHANNEL
    orvel::AppControl::start();
#endif
    int status = orvel::orvel_main();
    // Every subsystem has stopped; leave without static destructors, which threads that
    // outlive the run (the detached ones) could still reach.
    _exit(status);
}
