/*
 * Gives the calling thread an alternate signal stack, mapped above a guard page, unless one is
 * already set; a thread-local owner takes it away when the thread ends.
 */
#include "core/SignalStack.h"

#include <algorithm>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace orvel {

namespace {

// Room for the handler's frames and a backtrace, above a guard page that stops a handler
// running past its end.
constexpr size_t handlerBytes = 64 * 1024;

struct ThreadSignalStack {
    void* memory { nullptr };
    size_t size { 0 };

    ~ThreadSignalStack()
    {
        if (!memory)
            return;
        // Switched off before the memory is unmapped, so that no signal is delivered onto a stack
        // that is gone.
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, size);
    }
};

} // namespace

bool SignalStack::provideForThisThread()
{
    static thread_local ThreadSignalStack own;
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true;
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    long wanted = sysconf(_SC_SIGSTKSZ);
    size_t usable = std::max(handlerBytes, wanted > 0 ? size_t(wanted) : 0);
    // Rounded up to whole pages: with pages of 4096 bytes, 70000 becomes 73728.
    usable = (usable + page - 1) / page * page;
    size_t size = page + usable;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    // The guard is the lowest page because the stack grows downwards.
    mprotect(memory, page, PROT_NONE);
    stack_t stack {};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = usable;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return false;
    }
    own.memory = memory;
    own.size = size;
    return true;
}

} // namespace orvel
