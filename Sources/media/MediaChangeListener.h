#pragma once

namespace orvel {

class Media;

// Told synchronously, on the thread that announces it, that a media's state or preview
// changed. Registered on one media or globally on the media server; it must not register or
// unregister listeners from inside the call.
class MediaChangeListener {
public:
    virtual ~MediaChangeListener() = default;
    virtual void mediaChanged(Media*) = 0;
};

} // namespace orvel
