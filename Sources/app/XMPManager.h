#pragma once

namespace orvel {

// The XMP toolkit's start and end for the whole process (exempi).
class XMPManager {
public:
    XMPManager() = delete;

    // Its metadata part, then its file-handling part.
    static void init();
    // The file-handling part, then the metadata part.
    static void cleanup();
    static bool isInitialized();
};

} // namespace orvel
