#pragma once

#include "core/ThreadObject.h"

namespace orvel {

class MediaPlayerView;

// Copies a player view's image or frame to the clipboard away from the main thread, since
// it may wait for loading and decoding. Keeps the view alive until it is done.
class MediaPlayerViewCopyAsImageThread : public ThreadObject {
public:
    explicit MediaPlayerViewCopyAsImageThread(MediaPlayerView* view);
    ~MediaPlayerViewCopyAsImageThread() override;

    void threadEntry() override;

private:
    MediaPlayerView* m_view;
};

} // namespace orvel
