#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// Counts the program's own writes into files, so that what a read found in a file can be
// known as older than a write that came after the read began: such values must never be
// taken over what the write put there.
//
// A read notes its start on its thread (`readBegins`) and the preview it stores carries that
// count; `writtenSince` then tells whether the file was written by the program meanwhile.
class ProgramFileWrites {
public:
    // A read whose start is not known: taken as current, as before any count existed.
    static constexpr uint64_t unknownStart = UINT64_MAX;

    // After the program wrote the file (or its sidecar) at that path, before the store is told.
    static void fileWritten(const String& path);
    // The count now, to be kept with what a read is about to find.
    static uint64_t now();
    // True when the program wrote the file after a read that began at `start`.
    static bool writtenSince(const String& path, uint64_t start);

    // The start of the read running on this thread, `unknownStart` outside a read.
    static void readBegins();
    static void readEnds();
    static uint64_t currentReadStart();
};

} // namespace orvel
