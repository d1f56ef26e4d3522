// The sanitizer defaults that every test executable links (SanitizerSuppressions.cpp), where a
// sanitized run depends on them.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <latch>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Among some hundred threads' dynamic TLS blocks, several start 16 bytes past a page, where the
// sanitizer's watch on __tls_get_addr would take its own allocator's chunk header for the block's
// bounds and the leak check would crash scanning them.
TEST(SanitizerDefaults, ALeakCheckComesThroughTheThreadLocalsOfALibraryLoadedLate)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only an AddressSanitizer build checks for leaks";
#else
    void* library = dlopen(THREAD_LOCAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto block = reinterpret_cast<char* (*)()>(dlsym(library, "threadLocalBlock"));
    ASSERT_NE(block, nullptr);

    constexpr int threadCount = 600;
    std::latch touched(threadCount + 1);
    std::latch checked(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&] {
            ++block()[0];
            touched.count_down();
            checked.wait();
        });
    touched.arrive_and_wait();
    // The threads wait with their blocks in place while the checker stops and scans them.
    int leaks = __lsan_do_recoverable_leak_check();
    checked.count_down();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(leaks, 0);
#endif
}
