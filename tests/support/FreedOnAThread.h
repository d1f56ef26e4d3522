#pragma once

#include "platform/linux/SystemInfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace orvel::test {

// 64 MB allocated and freed on a thread of its own, in blocks below the mapping threshold with
// a few survivors among them, as a decode's rows and buffers leave a worker's heap: the heap
// keeps the pages until they are handed back. Answers the process's resident size right after
// the frees; the survivors are the caller's to check and free.
inline int64_t freeOnAThread(std::vector<char*>& survivors)
{
    constexpr size_t blockBytes = 32 << 10;
    constexpr int blockCount = 2048;
    int64_t resident = 0;
    std::thread worker([&] {
        std::vector<char*> blocks;
        for (int i = 0; i < blockCount; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(blockBytes)));
            std::memset(blocks.back(), 1, blockBytes);
        }
        for (int i = 0; i < blockCount; ++i) {
            if (i % 64 == 63)
                survivors.push_back(blocks[size_t(i)]);
            else
                std::free(blocks[size_t(i)]);
        }
        resident = processVirtualMemory();
    });
    worker.join();
    return resident;
}

} // namespace orvel::test
