#include "platform/linux/FatalSignalReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP };
constexpr int maximumFrames = 128;
constexpr size_t stepSize = 1024;

// Filled at installation, read by the handler only.
char reportPath[PATH_MAX];
char reportHeader[4096];
alignas(16) char handlerStack[1 << 16];

// Two buffers: a writer fills the one not shown, then shows it, so that the handler never
// reads a text half written (unless two steps are noted during one crash).
char steps[2][stepSize];
std::atomic<int> shownStep { -1 };
std::mutex stepWriters;

std::atomic<bool> reporting { false };

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

// Writes that may be cut short by the kernel are finished; failures are given up silently.
void put(int file, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t written = write(file, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void put(int file, const char* text) { put(file, text, strlen(text)); }

void putNumber(int file, unsigned long long value, unsigned base)
{
    char digits[32];
    size_t at = sizeof digits;
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && at > 0);
    if (base == 16)
        put(file, "0x");
    put(file, digits + at, sizeof digits - at);
}

// Read at installation: sysconf is no call for a signal handler.
long pageSize = 4096;

bool isMapped(uintptr_t address)
{
    unsigned char resident;
    return mincore(reinterpret_cast<void*>(address & ~uintptr_t(pageSize - 1)), 1, &resident) == 0;
}

// A call through a bad pointer stops where no code is mapped, and the unwinder, which reads the
// code at each frame's address, would fault there again. The walk then starts at the caller, as
// if the call had returned; the registers are put back afterwards for the core dump.
void writeBacktrace(int file, ucontext_t* context)
{
    void* frames[maximumFrames];
#if defined(__x86_64__)
    greg_t* registers = context ? context->uc_mcontext.gregs : nullptr;
    uintptr_t pc = registers ? uintptr_t(registers[REG_RIP]) : 0;
    uintptr_t sp = registers ? uintptr_t(registers[REG_RSP]) : 0;
    if (registers && !isMapped(pc) && isMapped(sp)) {
        put(file, "Jumped to ");
        putNumber(file, (unsigned long long)pc, 16);
        put(file, ", where no code is; from the caller:\n");
        registers[REG_RIP] = greg_t(*reinterpret_cast<uintptr_t*>(sp));
        registers[REG_RSP] = greg_t(sp + sizeof(uintptr_t));
        int count = backtrace(frames, maximumFrames);
        registers[REG_RIP] = greg_t(pc);
        registers[REG_RSP] = greg_t(sp);
        backtrace_symbols_fd(frames, count, file);
        return;
    }
#else
    (void)context;
#endif
    int count = backtrace(frames, maximumFrames);
    backtrace_symbols_fd(frames, count, file);
}

void writeReport(int signal, const siginfo_t* info, ucontext_t* context)
{
    int file = open(reportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    put(file, reportHeader);
    put(file, "Process: ");
    putNumber(file, (unsigned long long)getpid(), 10);
    put(file, "\nSignal: ");
    putNumber(file, (unsigned long long)signal, 10);
    put(file, " (");
    put(file, signalName(signal));
    put(file, ")\n");
    // A fault the kernel found (a positive code) tells its address; a signal sent has none.
    bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    if (info && fault && info->si_code > 0) {
        put(file, "Address: ");
        putNumber(file, (unsigned long long)(uintptr_t)info->si_addr, 16);
        put(file, "\n");
    }
    put(file, "Last step: ");
    int shown = shownStep.load();
    put(file, shown < 0 ? "none" : steps[shown], shown < 0 ? 4 : strnlen(steps[shown], stepSize));
    put(file, "\nBacktrace:\n");
    writeBacktrace(file, context);
    fsync(file);
    close(file);
}

void onFatalSignal(int signal, siginfo_t* info, void* context)
{
    // The handler is reset on entry; a second thread's crash meanwhile only ends the process.
    if (!reporting.exchange(true))
        writeReport(signal, info, static_cast<ucontext_t*>(context));
    // Blocked while the handler runs: delivered, with its default action, as it returns. A
    // fault of an instruction would also come again by itself.
    raise(signal);
}

bool copyInto(char* target, size_t size, const std::string& text)
{
    if (text.size() >= size)
        return false;
    memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

bool FatalSignalReport::install(const std::string& path, const std::string& header)
{
    if (!copyInto(reportPath, sizeof reportPath, path) || !copyInto(reportHeader, sizeof reportHeader, header))
        return false;
    pageSize = sysconf(_SC_PAGESIZE);
    // The first backtrace loads the unwinder, which allocates: not in the handler.
    void* frames[1];
    backtrace(frames, 1);

    stack_t stack {};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (int signal : fatalSignals)
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

void FatalSignalReport::noteStep(const std::string& step)
{
    std::lock_guard guard(stepWriters);
    int next = shownStep.load() == 0 ? 1 : 0;
    size_t length = std::min(step.size(), stepSize - 1);
    memcpy(steps[next], step.data(), length);
    steps[next][length] = '\0';
    shownStep.store(next);
}

} // namespace orvel
