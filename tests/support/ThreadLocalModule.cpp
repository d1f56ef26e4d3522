// A library with thread-locals of its own, loaded by dlopen: each thread that touches them gets
// a dynamic TLS block from the allocator, as Mesa's software renderer does in the window tests.

extern "C" __attribute__((visibility("default"))) char* threadLocalBlock()
{
    static thread_local char block[40] = { 1 };
    return block;
}
