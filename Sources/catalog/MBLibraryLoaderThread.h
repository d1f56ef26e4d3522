#pragma once

#include "core/ThreadObject.h"

#include <atomic>

namespace orvel {

class MediaBrowserLibrary;

// Reads a catalogue file into a loading copy away from the main thread; when the copy is
// complete it takes its placeholder's place in the catalogue list. Releases itself when done.
class MBLibraryLoaderThread : public ThreadObject {
public:
    // `copy` is named and knows its placeholder; the thread starts at once.
    explicit MBLibraryLoaderThread(MediaBrowserLibrary* copy);

    void threadEntry() override;

    // Waits until every loader has left its body; the catalogues were terminated before.
    static void waitForActiveLoads();

private:
    static std::atomic<int> activeLoads;
    MediaBrowserLibrary* m_copy;
};

} // namespace orvel
