#pragma once

#include "core/ThreadObject.h"

namespace orvel {

class MediaBrowserLibrary;

// Reads a catalogue file into a loading copy away from the main thread; when the copy is
// complete it takes its placeholder's place in the catalogue list. Releases itself when done.
class MBLibraryLoaderThread : public ThreadObject {
public:
    // `copy` is named and knows its placeholder; the thread starts at once.
    explicit MBLibraryLoaderThread(MediaBrowserLibrary* copy);

    void threadEntry() override;

private:
    MediaBrowserLibrary* m_copy;
};

} // namespace orvel
