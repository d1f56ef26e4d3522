#pragma once

#include "core/RWLock.h"

namespace orvel {

class MediaBrowserLibrary;

// Holds the current catalogue, retained, for the life of a scope, and keeps it current that
// long: the operations that replace the current catalogue wait until no such object lives.
// Needs a current catalogue (start-up makes one before any panel runs); without one `library`
// is null.
class GetCurrentLibraryAutoRelease {
public:
    GetCurrentLibraryAutoRelease();
    ~GetCurrentLibraryAutoRelease();
    GetCurrentLibraryAutoRelease(const GetCurrentLibraryAutoRelease&) = delete;
    GetCurrentLibraryAutoRelease& operator=(const GetCurrentLibraryAutoRelease&) = delete;

    MediaBrowserLibrary* library { nullptr };

    // Read by every live object, written by the two operations that replace the current
    // catalogue.
    static RWLock useLibraryLock;
};

} // namespace orvel
